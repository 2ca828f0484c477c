#pragma once

// A linked shader program from a vertex and a fragment source (GLSL 3.30); a source that does not
// compile or link is logged with the driver's message, named by `what`.
unsigned LinkProgram(const char* vertexSource, const char* fragmentSource, const char* what);
