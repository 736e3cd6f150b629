#include "platform/assets.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/log.h"

namespace rumble {

using json = nlohmann::json;

struct AssetDoc::Impl {
  json value;
};

AssetDoc::~AssetDoc() = default;

namespace {
std::string& assetRoot() {
  static std::string root = RUMBLE_DEFAULT_ASSET_DIR;
  return root;
}
const json& J(const void* v) {
  return *static_cast<const json*>(v);
}
}  // namespace

void Assets::setRoot(std::string dir) {
  assetRoot() = std::move(dir);
}
const std::string& Assets::root() {
  return assetRoot();
}

std::shared_ptr<AssetDoc> Assets::parse(std::string_view text, std::string name) {
  std::shared_ptr<AssetDoc> doc(new AssetDoc());
  doc->file_ = std::move(name);
  doc->impl_ = std::make_unique<AssetDoc::Impl>();
  try {
    doc->impl_->value = json::parse(text.begin(), text.end());
  } catch (const json::parse_error& e) {
    logError(doc->file_ + ": malformed JSON: " + e.what());
    return nullptr;
  }
  return doc;
}

std::shared_ptr<AssetDoc> Assets::load(std::string_view path) {
  std::string rel(path);
  if (rel.find("..") != std::string::npos || (!rel.empty() && rel[0] == '/')) {
    logError("asset " + rel + ": refused a path outside the asset folder");
    return nullptr;
  }
  std::string file = assetRoot() + "/" + rel + ".json";
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    logError(file + ": missing");
    return nullptr;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  return parse(ss.str(), file);
}

AssetNode AssetDoc::root() {
  return AssetNode(shared_from_this(), &impl_->value, "");
}

void AssetDoc::addError(const std::string& where, std::string_view what) {
  std::string line = file_ + ": " + (where.empty() ? std::string("(top)") : where) + ": " + std::string(what);
  errors_.push_back(line);
}

bool AssetNode::exists() const {
  return value_ != nullptr;
}
bool AssetNode::isObject() const {
  return value_ && J(value_).is_object();
}
bool AssetNode::isArray() const {
  return value_ && J(value_).is_array();
}
bool AssetNode::isNumber() const {
  return value_ && J(value_).is_number();
}
bool AssetNode::isString() const {
  return value_ && J(value_).is_string();
}
bool AssetNode::isBool() const {
  return value_ && J(value_).is_boolean();
}
std::size_t AssetNode::size() const {
  return isArray() ? J(value_).size() : 0;
}

AssetNode AssetNode::operator[](std::size_t index) const {
  std::string p = path_ + "[" + std::to_string(index) + "]";
  if (!isArray() || index >= J(value_).size()) return AssetNode(doc_, nullptr, p);
  return AssetNode(doc_, &J(value_)[index], p);
}

AssetNode AssetNode::operator[](std::string_view key) const {
  std::string p = path_.empty() ? std::string(key) : path_ + "." + std::string(key);
  if (!isObject()) return AssetNode(doc_, nullptr, p);
  auto it = J(value_).find(key);
  if (it == J(value_).end()) return AssetNode(doc_, nullptr, p);
  return AssetNode(doc_, &*it, p);
}

bool AssetNode::has(std::string_view key) const {
  return isObject() && J(value_).contains(key);
}

std::vector<std::string> AssetNode::keys() const {
  std::vector<std::string> out;
  if (isObject())
    for (auto& [k, _] : J(value_).items()) out.push_back(k);
  return out;
}

void AssetNode::fail(std::string_view what) const {
  if (doc_) doc_->addError(path_, what);
}

float AssetNode::getFloat(float fallback) const {
  if (!isNumber()) {
    fail(exists() ? "expected a number" : "missing");
    return fallback;
  }
  double d = J(value_).get<double>();
  if (!std::isfinite(d) || std::fabs(d) > 3.0e38) {
    fail("not a finite number");
    return fallback;
  }
  return static_cast<float>(d);
}

int AssetNode::getInt(int fallback) const {
  if (!isNumber()) {
    fail(exists() ? "expected a whole number" : "missing");
    return fallback;
  }
  double d = J(value_).get<double>();
  if (!std::isfinite(d) || d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0) {
    fail("expected a whole number in range");
    return fallback;
  }
  return static_cast<int>(d);
}

bool AssetNode::getBool(bool fallback) const {
  if (!isBool()) {
    fail(exists() ? "expected true or false" : "missing");
    return fallback;
  }
  return J(value_).get<bool>();
}

std::string AssetNode::getString(std::string fallback) const {
  if (!isString()) {
    fail(exists() ? "expected a text" : "missing");
    return fallback;
  }
  return J(value_).get<std::string>();
}

Vec3 AssetNode::getVec3(Vec3 fallback) const {
  if (!isArray() || size() != 3) {
    fail(exists() ? "expected [x, y, z]" : "missing");
    return fallback;
  }
  std::size_t before = doc_ ? doc_->errors().size() : 0;
  Vec3 v{(*this)[0].getFloat(), (*this)[1].getFloat(), (*this)[2].getFloat()};
  if (doc_ && doc_->errors().size() != before) return fallback;
  return v;
}

Quat AssetNode::getRotation(Quat fallback) const {
  if (!isArray() || (size() != 3 && size() != 4)) {
    fail(exists() ? "expected [x, y, z] degrees or [w, x, y, z]" : "missing");
    return fallback;
  }
  std::size_t before = doc_ ? doc_->errors().size() : 0;
  Quat q;
  if (size() == 3) {
    q = Quat::euler((*this)[0].getFloat(), (*this)[1].getFloat(), (*this)[2].getFloat());
  } else {
    q = Quat{(*this)[0].getFloat(), (*this)[1].getFloat(), (*this)[2].getFloat(), (*this)[3].getFloat()};
    if (dot(q, q) < 1e-8f) {
      fail("a zero quaternion is no rotation");
      return fallback;
    }
    q = q.normalized();
  }
  if (doc_ && doc_->errors().size() != before) return fallback;
  return q;
}

}  // namespace rumble
