/*
 * Turns GLSL text into linked programs and hands out uniform locations by name. Program::build
 * sends both stages through compile, links the result and stores the id when every step has
 * succeeded, so a first build that fails leaves the Program false. After that, uniform() asks the
 * driver once per name and answers repeats from a map.
 */
#include "engine/render/gl_util.h"

#include <vector>

#include "platform/log.h"

namespace rumble::gl {

namespace {
GLuint compile(GLenum stage, const char* name, const char* body, const std::string& defines) {
  GLuint s = CreateShader(stage);
  // The order is fixed: a version line has to come before any other code, and the defines have to
  // come before the body that tests them.
  const char* parts[3] = {shaderHeader(), defines.c_str(), body};
  ShaderSource(s, 3, parts, nullptr);
  CompileShader(s);
  GLint ok = 0;
  GetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    GetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // A log length of 0 or 1 still gives one zeroed byte, so data() can be read as an empty
    // string.
    std::vector<char> text(static_cast<std::size_t>(len > 1 ? len : 1), '\0');
    GetShaderInfoLog(s, len, nullptr, text.data());
    logError(std::string("shader ") + name + (stage == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
             " does not compile: " + text.data());
    DeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

Program::~Program() {
  if (id_) DeleteProgram(id_);
}

bool Program::build(const char* name, const char* vertexBody, const char* fragmentBody,
                    const std::string& defines) {
  GLuint vs = compile(GL_VERTEX_SHADER, name, vertexBody, defines);
  GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, name, fragmentBody, defines) : 0;
  if (!vs || !fs) {
    if (vs) DeleteShader(vs);
    return false;
  }
  GLuint p = CreateProgram();
  AttachShader(p, vs);
  AttachShader(p, fs);
  LinkProgram(p);
  // A shader still attached to a program is merely flagged here and goes when the program is
  // deleted, so neither path below has to release it.
  DeleteShader(vs);
  DeleteShader(fs);
  GLint ok = 0;
  GetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    GetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> text(static_cast<std::size_t>(len > 1 ? len : 1), '\0');
    GetProgramInfoLog(p, len, nullptr, text.data());
    logError(std::string("shader ") + name + " does not link: " + text.data());
    DeleteProgram(p);
    return false;
  }
  id_ = p;
  return true;
}

void setClampedFilter(GLenum filter) {
  const auto f = static_cast<GLint>(filter);
  TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
  TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
  TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

GLint Program::uniform(const char* name) {
  auto it = uniforms_.find(name);
  if (it != uniforms_.end()) return it->second;
  GLint loc = GetUniformLocation(id_, name);
  uniforms_.emplace(name, loc);
  return loc;
}

}  // namespace rumble::gl
