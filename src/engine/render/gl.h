/*
 * Declares the OpenGL functions as pointers in rumble::gl, all generated from the single list
 * RUMBLE_GL_FUNCTIONS. The same list is expanded here for the declarations and in gl.cpp for the
 * definitions and for load, so the three cannot drift apart. The pointers start out null: a
 * context must be current and load must have returned true before any of them is called. Whether
 * that context is OpenGL ES is a separate flag, given through setEs and read back by isEs and
 * shaderHeader. The prototypes are switched off before the GLES header is included, which leaves
 * its types, constants and PFNGL pointer types for use here.
 */
#pragma once
// OpenGL entry points, loaded through SDL_GL_GetProcAddress. Only the subset shared by OpenGL 3.3 core and
// OpenGL ES 3.0 is listed, so the same renderer runs on the desktop and on phones.
#define GL_GLES_PROTOTYPES 0
#include <GLES3/gl3.h>

#include <string>

// Desktop-only enums we use when the context is desktop GL.
#ifndef GL_TEXTURE_BORDER_COLOR
#define GL_TEXTURE_BORDER_COLOR 0x1004
#endif

namespace rumble::gl {

// One entry per function: the name without its gl prefix, then the same name in capitals. The
// first names the pointer and, with gl put in front, the string looked up at run time; the second
// builds the pointer's type, so Clear and CLEAR give glClear and PFNGLCLEARPROC. A misspelt
// capital form fails to compile. Adding a line here is all a new function needs, but it also makes
// that function required, since load fails on the first one it cannot find. The list's order is
// therefore the order of loading and decides which missing name is reported. Every line but the
// last needs its trailing backslash.
#define RUMBLE_GL_FUNCTIONS(X)                                      \
  X(ActiveTexture, ACTIVETEXTURE)                                   \
  X(AttachShader, ATTACHSHADER)                                     \
  X(BindAttribLocation, BINDATTRIBLOCATION)                         \
  X(BindBuffer, BINDBUFFER)                                         \
  X(BindFramebuffer, BINDFRAMEBUFFER)                               \
  X(BindRenderbuffer, BINDRENDERBUFFER)                             \
  X(BindTexture, BINDTEXTURE)                                       \
  X(BindVertexArray, BINDVERTEXARRAY)                               \
  X(BlendFunc, BLENDFUNC)                                           \
  X(BlendFuncSeparate, BLENDFUNCSEPARATE)                           \
  X(BlitFramebuffer, BLITFRAMEBUFFER)                               \
  X(BufferData, BUFFERDATA)                                         \
  X(BufferSubData, BUFFERSUBDATA)                                   \
  X(CheckFramebufferStatus, CHECKFRAMEBUFFERSTATUS)                 \
  X(Clear, CLEAR)                                                   \
  X(ClearColor, CLEARCOLOR)                                         \
  X(ClearDepthf, CLEARDEPTHF)                                       \
  X(ColorMask, COLORMASK)                                           \
  X(CompileShader, COMPILESHADER)                                   \
  X(CreateProgram, CREATEPROGRAM)                                   \
  X(CreateShader, CREATESHADER)                                     \
  X(CullFace, CULLFACE)                                             \
  X(DeleteBuffers, DELETEBUFFERS)                                   \
  X(DeleteFramebuffers, DELETEFRAMEBUFFERS)                         \
  X(DeleteProgram, DELETEPROGRAM)                                   \
  X(DeleteRenderbuffers, DELETERENDERBUFFERS)                       \
  X(DeleteShader, DELETESHADER)                                     \
  X(DeleteTextures, DELETETEXTURES)                                 \
  X(DeleteVertexArrays, DELETEVERTEXARRAYS)                         \
  X(DepthFunc, DEPTHFUNC)                                           \
  X(DepthMask, DEPTHMASK)                                           \
  X(Disable, DISABLE)                                               \
  X(DisableVertexAttribArray, DISABLEVERTEXATTRIBARRAY)             \
  X(DrawArrays, DRAWARRAYS)                                         \
  X(DrawArraysInstanced, DRAWARRAYSINSTANCED)                       \
  X(DrawBuffers, DRAWBUFFERS)                                       \
  X(DrawElements, DRAWELEMENTS)                                     \
  X(DrawElementsInstanced, DRAWELEMENTSINSTANCED)                   \
  X(Enable, ENABLE)                                                 \
  X(EnableVertexAttribArray, ENABLEVERTEXATTRIBARRAY)               \
  X(Finish, FINISH)                                                 \
  X(FramebufferRenderbuffer, FRAMEBUFFERRENDERBUFFER)               \
  X(FramebufferTexture2D, FRAMEBUFFERTEXTURE2D)                     \
  X(FrontFace, FRONTFACE)                                           \
  X(GenBuffers, GENBUFFERS)                                         \
  X(GenFramebuffers, GENFRAMEBUFFERS)                               \
  X(GenRenderbuffers, GENRENDERBUFFERS)                             \
  X(GenTextures, GENTEXTURES)                                       \
  X(GenVertexArrays, GENVERTEXARRAYS)                               \
  X(GetError, GETERROR)                                             \
  X(GetIntegerv, GETINTEGERV)                                       \
  X(GetProgramInfoLog, GETPROGRAMINFOLOG)                           \
  X(GetProgramiv, GETPROGRAMIV)                                     \
  X(GetShaderInfoLog, GETSHADERINFOLOG)                             \
  X(GetShaderiv, GETSHADERIV)                                       \
  X(GetString, GETSTRING)                                           \
  X(GetUniformLocation, GETUNIFORMLOCATION)                         \
  X(LinkProgram, LINKPROGRAM)                                       \
  X(PixelStorei, PIXELSTOREI)                                       \
  X(PolygonOffset, POLYGONOFFSET)                                   \
  X(ReadBuffer, READBUFFER)                                         \
  X(ReadPixels, READPIXELS)                                         \
  X(RenderbufferStorage, RENDERBUFFERSTORAGE)                       \
  X(RenderbufferStorageMultisample, RENDERBUFFERSTORAGEMULTISAMPLE) \
  X(Scissor, SCISSOR)                                               \
  X(ShaderSource, SHADERSOURCE)                                     \
  X(TexImage2D, TEXIMAGE2D)                                         \
  X(TexParameteri, TEXPARAMETERI)                                   \
  X(TexSubImage2D, TEXSUBIMAGE2D)                                   \
  X(Uniform1f, UNIFORM1F)                                           \
  X(Uniform1i, UNIFORM1I)                                           \
  X(Uniform2f, UNIFORM2F)                                           \
  X(Uniform3f, UNIFORM3F)                                           \
  X(Uniform3fv, UNIFORM3FV)                                         \
  X(Uniform4f, UNIFORM4F)                                           \
  X(Uniform4fv, UNIFORM4FV)                                         \
  X(UniformMatrix4fv, UNIFORMMATRIX4FV)                             \
  X(UseProgram, USEPROGRAM)                                         \
  X(VertexAttribDivisor, VERTEXATTRIBDIVISOR)                       \
  X(VertexAttribPointer, VERTEXATTRIBPOINTER)                       \
  X(Viewport, VIEWPORT)

// For Clear this becomes an extern PFNGLCLEARPROC named Clear, called as gl::Clear. The extern
// matters because this header can be included in many sources: they all share the one pointer
// defined in gl.cpp, where a plain declaration would define it again in each source and break the
// link.
#define RUMBLE_GL_DECLARE(name, upper) extern PFNGL##upper##PROC name;
// Passing a macro as X applies it to every entry. The helper is undefined right afterwards so that
// it does not leak into the sources that include this header; the list itself stays defined
// because gl.cpp expands it twice more.
RUMBLE_GL_FUNCTIONS(RUMBLE_GL_DECLARE)
#undef RUMBLE_GL_DECLARE

// Loads every entry point from the current context. False (with the missing name) when one is absent.
bool load(std::string* missing);
// True when the current context is OpenGL ES (shaders then start with "#version 300 es").
bool isEs();
// Only stores the flag, which starts as false for desktop GL; neither this nor load asks the
// context what it is. Set it before the first call to shaderHeader, which picks its text from the
// flag on each call: shader sources already built with the desktop header do not change
// afterwards. There is one flag for the whole process, not one per context.
void setEs(bool es);
// The first lines of every shader for the current context.
const char* shaderHeader();
// The browser build only: the device WebGL draws with, or empty when the browser does not say (gl_web.cpp).
std::string webglRenderer();

}  // namespace rumble::gl
