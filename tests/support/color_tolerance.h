/*
 * The one color tolerance of every picture comparison, in process and end
 * to end.  Header only.
 *
 * It rests on one fact of the software renderer (Mesa llvmpipe): a color
 * does not always come out as the same bytes.  Erasing with GL points in
 * the background color can land one step per channel away from glClear's
 * rendering of that color, and a channel of the point color that falls on
 * a half (0.1 * 255 = 25.5, 0.3 * 255 = 76.5) rounds either way.  An
 * expected picture, made from the colors with halves rounded up, and a
 * read-back one therefore differ by at most one step for the rounding and
 * one for the erase: two.  More than that is a different color.
 */
#ifndef ORBELANZA_COLOR_TOLERANCE_H
#define ORBELANZA_COLOR_TOLERANCE_H

/* Largest difference in any one channel (0..255) between two pixels that
 * still count as the same color. */
enum { COLOR_TOLERANCE = 2 };

#endif
