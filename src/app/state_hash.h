#pragma once
// A fingerprint of a running world for determinism checks: every object's name, active flag and local
// transform, depth first from the roots in creation order, and every fighter's and opponent's health.
// Floats count bit for bit, so two runs hash alike only when they are the same run.
#include <cstdint>
#include <string>

namespace rumble {

class World;

std::uint64_t stateHash(const World& world);
// The hash as 16 hex digits.
std::string stateHashText(const World& world);

}  // namespace rumble
