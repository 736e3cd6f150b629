#pragma once
// Data assets by path: "LevelDetails/lvl7" reads assets/LevelDetails/lvl7.json. A document is read
// through AssetNode, which checks types as it goes: a read of the wrong type records an error that
// names the file and the entry, and gives the fallback.
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace rumble {

class AssetDoc;

class AssetNode {
 public:
  AssetNode() = default;
  bool exists() const;
  bool isObject() const;
  bool isArray() const;
  bool isNumber() const;
  bool isString() const;
  bool isBool() const;
  std::size_t size() const;  // array length
  AssetNode operator[](std::size_t index) const;
  AssetNode operator[](std::string_view key) const;
  bool has(std::string_view key) const;
  std::vector<std::string> keys() const;

  // Typed reads: a missing entry or a wrong type records an error (unless optional) and gives `fallback`.
  float getFloat(float fallback = 0) const;  // finite numbers only
  int getInt(int fallback = 0) const;
  bool getBool(bool fallback = false) const;
  std::string getString(std::string fallback = {}) const;
  Vec3 getVec3(Vec3 fallback = {}) const;      // [x, y, z]
  Quat getRotation(Quat fallback = {}) const;  // [x, y, z] Euler degrees, or [w, x, y, z]
  // The entry's place in the file, e.g. "enemies[2].health".
  const std::string& where() const { return path_; }
  // Records a load error for this entry (for checks the reader makes itself).
  void fail(std::string_view what) const;

 private:
  friend class AssetDoc;
  AssetNode(std::shared_ptr<AssetDoc> doc, const void* value, std::string path)
      : doc_(std::move(doc)), value_(value), path_(std::move(path)) {}
  std::shared_ptr<AssetDoc> doc_;
  const void* value_ = nullptr;
  std::string path_;
};

class AssetDoc : public std::enable_shared_from_this<AssetDoc> {
 public:
  // The file that was read and the faults found so far ("lvl7.json: enemies[2].health: expected a number").
  const std::string& file() const { return file_; }
  const std::vector<std::string>& errors() const { return errors_; }
  bool ok() const { return errors_.empty(); }
  AssetNode root();
  void addError(const std::string& where, std::string_view what);
  ~AssetDoc();

 private:
  friend class Assets;
  friend class AssetNode;
  AssetDoc() = default;
  std::string file_;
  std::vector<std::string> errors_;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Key tables: how the entries of a data file are read, one row a key. An unknown key is a load error
// (a misspelt key would otherwise be dropped without a word), and so is a missing required one; both name
// the entry, "lvl7.json: enemies[2].helth: unknown key".
template <class T>
struct KeyField {
  std::string_view key;
  bool required = false;
  std::function<void(T&, const AssetNode&)> read;
};

// Records "unknown key" on every key of `node` that is neither in `known` nor in `alsoKnown`, or an error
// on `node` itself when it is not an object ("expected an object", "missing"). False when it found any.
bool checkKeys(const AssetNode& node, std::initializer_list<std::string_view> known,
               const std::function<bool(std::string_view)>& alsoKnown = {});

// Checks the keys of `node` against `table` (keys in `alsoKnown` are the caller's to read), then reads
// each key the entry has through its row.
template <class T>
void readKeys(T& out, const AssetNode& node, const std::vector<KeyField<T>>& table,
              std::initializer_list<std::string_view> alsoKnown = {}) {
  auto inTable = [&](std::string_view key) {
    for (const auto& f : table)
      if (f.key == key) return true;
    return false;
  };
  checkKeys(node, alsoKnown, inTable);
  if (!node.isObject()) return;
  for (const auto& f : table) {
    if (node.has(f.key))
      f.read(out, node[f.key]);
    else if (f.required)
      node[f.key].fail("missing");
  }
}

class Assets {
 public:
  // The folder that holds the data files; tests point it at fixtures.
  static void setRoot(std::string dir);
  static const std::string& root();
  // Loads "<root>/<path>.json". A missing file or malformed JSON gives none and one error line
  // naming the file and the fault. The caller checks the document's type entry itself.
  static std::shared_ptr<AssetDoc> load(std::string_view path);
  // Parses text as a document named `name` (tests and in-memory data).
  static std::shared_ptr<AssetDoc> parse(std::string_view text, std::string name);
};

}  // namespace rumble
