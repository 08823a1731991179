#pragma once
// The GL functions for the renderer's sources: through libepoxy on the desktop (desktop GL
// 3.3 or GLES 3.0, whichever the context is), the browser's WebGL 2 (GLES 3.0) on the web.
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
