#pragma once
// Small helpers over the GL entry points: shader programs and uniform lookups.
#include <string>
#include <unordered_map>

#include "engine/render/gl.h"

namespace rumble::gl {

class Program {
 public:
  Program() = default;
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Compiles both stages (the context's version line is put in front, then `defines`, which lets one body
  // give several specialised programs). False with one error line on failure.
  bool build(const char* name, const char* vertexBody, const char* fragmentBody,
             const std::string& defines = "");
  void use() const { UseProgram(id_); }
  GLint uniform(const char* name);
  GLuint id() const { return id_; }
  explicit operator bool() const { return id_ != 0; }

 private:
  GLuint id_ = 0;
  std::unordered_map<std::string, GLint> uniforms_;
};

// Deletes GL names when the owner goes away.
struct Buffer {
  GLuint id = 0;
  Buffer() = default;
  ~Buffer() {
    if (id) DeleteBuffers(1, &id);
  }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  void create() {
    if (!id) GenBuffers(1, &id);
  }
};

struct VertexArray {
  GLuint id = 0;
  VertexArray() = default;
  ~VertexArray() {
    if (id) DeleteVertexArrays(1, &id);
  }
  VertexArray(const VertexArray&) = delete;
  VertexArray& operator=(const VertexArray&) = delete;
  void create() {
    if (!id) GenVertexArrays(1, &id);
  }
};

// Filtering of the bound 2D texture (GL_LINEAR or GL_NEAREST, both ways), clamped to its edge.
void setClampedFilter(GLenum filter);

struct Texture {
  GLuint id = 0;
  Texture() = default;
  ~Texture() { reset(); }
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  Texture(Texture&& o) noexcept : id(o.id) { o.id = 0; }
  Texture& operator=(Texture&& o) noexcept {
    if (this != &o) {
      reset();
      id = o.id;
      o.id = 0;
    }
    return *this;
  }
  void create() {
    if (!id) GenTextures(1, &id);
  }
  void reset() {
    if (id) DeleteTextures(1, &id);
    id = 0;
  }
};

}  // namespace rumble::gl
