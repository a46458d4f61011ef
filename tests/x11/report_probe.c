/*
 * report_probe: an LD_PRELOAD library that answers each of the thirteen
 * integer queries of the start-up report with the queried name's own value
 * (GL_RED_BITS gives 0x0D52, and so on), and passes every other query on to
 * GL.
 *
 * On a real window several of those lines read the same number (the window
 * has no alpha, depth, stencil or accumulation buffer, so all of those are
 * 0), and a line that queried another of them would look the same.  With
 * every name answering a different value, each line shows which name it
 * asked for.
 */
#define _GNU_SOURCE
#include <GL/gl.h>

#include <dlfcn.h>
#include <stddef.h>

typedef void (*GetIntegervFn)(GLenum, GLint *);

static const GLenum REPORTED[] = {
        GL_DOUBLEBUFFER,     GL_STEREO,         GL_AUX_BUFFERS,      GL_RED_BITS,
        GL_GREEN_BITS,       GL_BLUE_BITS,      GL_ALPHA_BITS,       GL_DEPTH_BITS,
        GL_STENCIL_BITS,     GL_ACCUM_RED_BITS, GL_ACCUM_GREEN_BITS, GL_ACCUM_BLUE_BITS,
        GL_ACCUM_ALPHA_BITS,
};

void glGetIntegerv(GLenum name, GLint *value)
{
	static GetIntegervFn real;
	for (size_t i = 0; i < sizeof REPORTED / sizeof REPORTED[0]; i++)
		if (name == REPORTED[i]) {
			*value = (GLint)name;
			return;
		}
	if (!real)
		real = (GetIntegervFn)dlsym(RTLD_NEXT, "glGetIntegerv");
	if (real)
		real(name, value);
}
