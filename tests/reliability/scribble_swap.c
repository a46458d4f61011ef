/*
 * scribble_swap: an LD_PRELOAD library that makes every buffer swap leave
 * the back buffer undefined, as GL allows and as some implementations do
 * (several back buffers in rotation hand back an older frame, others hand
 * back garbage).
 *
 * glXSwapBuffers is wrapped: the real swap runs, then, if the swapped
 * drawable is the current one, the whole back buffer is filled with one
 * random colour and covered with random rectangles of random colours.  Every
 * piece of GL state touched on the way (draw buffer, scissor test and box,
 * clear colour, colour write mask) is put back as it was, and glGetError is
 * never called, so the program's own error state is left alone.
 *
 * SCRIBBLE_SEED (decimal) fixes the random sequence; the default is fixed
 * too, so a run is reproducible.  SCRIBBLE_LOG=1 prints one line per swap
 * on standard error ("scribble: swap N").
 *
 * A program that relies on the back buffer keeping its picture over a swap
 * shows wrong pictures under this library; one that never swaps (a copying
 * present) is not affected.
 */
#define _GNU_SOURCE
#include <GL/gl.h>
#include <GL/glx.h>

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>

typedef void (*SwapFn)(Display *, GLXDrawable);

static SwapFn realSwap;
static unsigned long long randomState;
static unsigned long swaps;

/* splitmix64: small, seedable, the same sequence everywhere. */
static unsigned long long nextRandom(void)
{
	unsigned long long z = (randomState += 0x9e3779b97f4a7c15ULL);
	z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
	z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
	return z ^ (z >> 31);
}

static float randomChannel(void)
{
	return (float)(nextRandom() % 256) / 255.0f;
}

static void setUp(void)
{
	const char *seed = getenv("SCRIBBLE_SEED");
	realSwap = (SwapFn)dlsym(RTLD_NEXT, "glXSwapBuffers");
	randomState = seed ? strtoull(seed, NULL, 10) : 20240615ULL;
}

static void scribbleBackBuffer(void)
{
	GLint drawBuffer, scissorBox[4], viewport[4];
	GLfloat clearColor[4];
	GLboolean writeMask[4];
	GLboolean scissorOn = glIsEnabled(GL_SCISSOR_TEST);
	glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
	glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
	glGetIntegerv(GL_VIEWPORT, viewport);
	glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
	glGetBooleanv(GL_COLOR_WRITEMASK, writeMask);

	glDrawBuffer(GL_BACK);
	glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
	glDisable(GL_SCISSOR_TEST);
	glClearColor(randomChannel(), randomChannel(), randomChannel(), 1.0f);
	glClear(GL_COLOR_BUFFER_BIT);
	/* Rectangles anywhere in an area a little larger than the viewport, so
	 * that no region keeps one colour for long. */
	glEnable(GL_SCISSOR_TEST);
	int spanX = viewport[2] + 64, spanY = viewport[3] + 64;
	for (int i = 0; i < 24; i++) {
		int x = (int)(nextRandom() % (unsigned)spanX) - 32;
		int y = (int)(nextRandom() % (unsigned)spanY) - 32;
		int w = 1 + (int)(nextRandom() % 200), h = 1 + (int)(nextRandom() % 200);
		glScissor(x < 0 ? 0 : x, y < 0 ? 0 : y, w, h);
		glClearColor(randomChannel(), randomChannel(), randomChannel(), 1.0f);
		glClear(GL_COLOR_BUFFER_BIT);
	}

	glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
	glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
	if (!scissorOn)
		glDisable(GL_SCISSOR_TEST);
	glColorMask(writeMask[0], writeMask[1], writeMask[2], writeMask[3]);
	glDrawBuffer((GLenum)drawBuffer);
}

void glXSwapBuffers(Display *dpy, GLXDrawable drawable)
{
	if (!realSwap)
		setUp();
	if (!realSwap)
		return; /* no GLX below us: nothing to swap */
	realSwap(dpy, drawable);
	swaps++;
	if (getenv("SCRIBBLE_LOG"))
		fprintf(stderr, "scribble: swap %lu\n", swaps);
	/* Only the current context can be drawn into; a swap of another
	 * drawable is left as it is. */
	if (glXGetCurrentContext() && glXGetCurrentDrawable() == drawable)
		scribbleBackBuffer();
}
