/*
 * Turns JSON text into a document and hands out nodes, each pairing a pointer into the parsed
 * value with the path that led to it. Loading a file ends in the same parse as in-memory text, and
 * a failure there is logged and gives null. Faults found later, while nodes are read, are
 * collected in the document instead, and the reader gets its fallback. A lookup that finds nothing
 * still gives a node with its path, so a chain of lookups needs no checks and the final read
 * reports the full path.
 */
#include "platform/assets.h"

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/files.h"
#include "platform/log.h"

namespace rumble {

using json = nlohmann::json;

struct AssetDoc::Impl {
  json value;
};

// Defined here because deleting the Impl needs its complete type.
AssetDoc::~AssetDoc() = default;

namespace {
std::string& assetRoot() {
  static std::string root = RUMBLE_DEFAULT_ASSET_DIR;
  return root;
}
// Far above any level or street file; a file this size is not one of ours.
constexpr std::size_t kMaxAssetBytes = 4 * 1024 * 1024;
// The caller must have ruled out null first, as the is... tests do.
const json& J(const void* v) {
  return *static_cast<const json*>(v);
}
}  // namespace

// Affects later loads only; documents already parsed keep their values and file names.
void Assets::setRoot(std::string dir) {
  assetRoot() = std::move(dir);
}
const std::string& Assets::root() {
  return assetRoot();
}

namespace {

// Where the parser is, kept up from its events, so that a number too large for the reader (1e400),
// which stops it, is reported at its key like any other fault.
class ParsePlace {
 public:
  // Runs inside the parser on each event. Returning true keeps the value just read, while false
  // would drop it from the result.
  bool event(int depth, json::parse_event_t e, const json& parsed) {
    using E = json::parse_event_t;
    if (depth > kMaxDepth) throw TooDeep{};
    switch (e) {
      case E::object_start:
        frames_.push_back({false, 0, {}});
        break;
      case E::array_start:
        frames_.push_back({true, 0, {}});
        break;
      case E::key:
        if (!frames_.empty() && parsed.is_string()) frames_.back().key = parsed.get<std::string>();
        break;
      // The closed container is popped first, so that next() counts it as one finished element of
      // the array around it. In [[1, 2], 1e400] the outer index thus moves from 0 to 1 and the
      // fault is placed at [1].
      case E::object_end:
      case E::array_end:
        if (!frames_.empty()) frames_.pop_back();
        next();
        break;
      case E::value:
        next();
        break;
    }
    return true;
  }
  // Joins the open containers from the outside in: for {"clips": {"a": [1, 1e400]}} the frames
  // give "clips", ".a" and "[1]", so "clips.a[1]".
  std::string where() const {
    std::string out;
    for (const Frame& f : frames_) {
      if (f.array)
        out += "[" + std::to_string(f.index) + "]";
      else if (!f.key.empty())
        out += (out.empty() ? "" : ".") + f.key;
    }
    return out.empty() ? "(top)" : out;
  }
  // Data files are a few levels deep; a file nested hundreds deep is not one of ours.
  static constexpr int kMaxDepth = 64;
  struct TooDeep {};

 private:
  // The index counts the elements already finished, which makes it the index of the one being
  // read. The key is the last one seen in an object.
  struct Frame {
    bool array;
    std::size_t index;
    std::string key;
  };
  void next() {
    if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
  }
  std::vector<Frame> frames_;
};

}  // namespace

// The handler for json::exception must stay below the two more specific ones, which derive from
// it. A syntax error gets no place added, as the library's text already gives line and column.
std::shared_ptr<AssetDoc> Assets::parse(std::string_view text, std::string name) {
  std::shared_ptr<AssetDoc> doc(new AssetDoc());
  doc->file_ = std::move(name);
  doc->impl_ = std::make_unique<AssetDoc::Impl>();
  ParsePlace place;
  try {
    // The parser copies its callback, so the place is captured by reference; otherwise the
    // handlers below would see it still empty.
    doc->impl_->value = json::parse(
        text.begin(), text.end(),
        [&place](int depth, json::parse_event_t e, json& parsed) { return place.event(depth, e, parsed); });
  } catch (const json::parse_error& e) {
    logError(doc->file_ + ": malformed JSON: " + e.what());
    return nullptr;
  } catch (const json::out_of_range& e) {
    logError(doc->file_ + ": " + place.where() + ": number out of range (" + e.what() + ")");
    return nullptr;
  } catch (const json::exception& e) {
    logError(doc->file_ + ": " + place.where() + ": unreadable JSON (" + e.what() + ")");
    return nullptr;
  } catch (const ParsePlace::TooDeep&) {
    logError(doc->file_ + ": " + place.where() + ": nested more than " +
             std::to_string(ParsePlace::kMaxDepth) + " levels deep");
    return nullptr;
  }
  return doc;
}

std::shared_ptr<AssetDoc> Assets::load(std::string_view path) {
  std::string rel(path);
  // Any ".." is refused, even inside a name such as "a..b".
  if (rel.find("..") != std::string::npos || (!rel.empty() && rel[0] == '/')) {
    logError("asset " + rel + ": refused a path outside the asset folder");
    return nullptr;
  }
  std::string file = assetRoot() + "/" + rel + ".json";
  std::string text, why;
  if (!files::readCapped(file, kMaxAssetBytes, text, &why)) {
    // Existence is checked only after a failed read, to choose the message; the error code keeps
    // the check from throwing.
    std::error_code ec;
    logError(file + ": " + (std::filesystem::exists(file, ec) ? why : std::string("missing")));
    return nullptr;
  }
  return parse(text, file);
}

// Needs a document owned by a shared_ptr, as parse makes it. The node shares that ownership, so
// its pointer stays valid after the caller lets the document go.
AssetNode AssetDoc::root() {
  return AssetNode(shared_from_this(), &impl_->value, "");
}

void AssetDoc::addError(const std::string& where, std::string_view what) {
  std::string line = file_ + ": " + (where.empty() ? std::string("(top)") : where) + ": " + std::string(what);
  errors_.push_back(line);
}

// A key holding JSON null exists, so a getter reports the wrong kind there, not "missing".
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
// Counts array elements only; an object gives 0.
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

// Sorted by name, not in file order, because the library's default object type is a sorted map.
std::vector<std::string> AssetNode::keys() const {
  std::vector<std::string> out;
  if (isObject())
    for (auto& [k, _] : J(value_).items()) out.push_back(k);
  return out;
}

void AssetNode::fail(std::string_view what) const {
  if (doc_) doc_->addError(path_, what);
}

// Goes through all keys, so one call reports every unknown one. Absent known keys pass here.
bool checkKeys(const AssetNode& node, std::initializer_list<std::string_view> known,
               const std::function<bool(std::string_view)>& alsoKnown) {
  if (!node.isObject()) {
    node.fail(node.exists() ? "expected an object" : "missing");
    return false;
  }
  bool ok = true;
  for (const std::string& key : node.keys()) {
    bool found = alsoKnown && alsoKnown(key);
    for (std::string_view k : known) found = found || k == key;
    if (!found) {
      node[key].fail("unknown key");
      ok = false;
    }
  }
  return ok;
}

// An absent value is an error here too, so optional keys need a has() test first.
float AssetNode::getFloat(float fallback) const {
  if (!isNumber()) {
    fail(exists() ? "expected a number" : "missing");
    return fallback;
  }
  double d = J(value_).get<double>();
  // The limit lies just under the largest float, about 3.4e38, so the narrowing below cannot
  // overflow.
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
  // Tested before the cast, which is undefined for a double outside int's range. 3.0 passes as 3,
  // while 2.5 fails.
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
  // A rise in the error count shows that an element failed. [1, "a", 3] adds one error at index 1
  // and gives the whole fallback, never a mix of read and default numbers.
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
    // Compares the squared length, so anything shorter than 0.0001 is refused before normalizing
    // would divide by it. [0, 0, 0, 2] has squared length 4 and becomes [0, 0, 0, 1].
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
