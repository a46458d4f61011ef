/*
 * readout.cpp: the scene's state read, never changed, for a readout of it
 * in words (the web page's text line beside the canvas).  See edit.h.
 */
#include "edit.h"

#include "fit.h"

extern "C" {

int sceneReadoutPointCount()
{
	return pointCount;
}

/* After a delete selectedPoint may be pointCount, an index with no point:
 * nothing is picked then. */
int sceneReadoutPicked()
{
	return selectedPoint >= 0 && selectedPoint < pointCount ? selectedPoint : -1;
}

/* The page's keyboard route presses on the picked point to drag it, and
 * says where a point is: it reads them here. */
double sceneReadoutPointX(int index)
{
	return index >= 0 && index < pointCount ? points[index].x : 0.0;
}

double sceneReadoutPointY(int index)
{
	return index >= 0 && index < pointCount ? points[index].y : 0.0;
}

int sceneReadoutCircle()
{
	if (pointCount <= 2)
		return fitted ? SCENE_READOUT_KEPT_FEW : SCENE_READOUT_NONE;
	/* The fit of the points as they are now, the one refit last ran: the
	 * same function on the same points gives the same answer, so a failure
	 * here is the failure that left the last circle in place.  Into
	 * scratch variables: the scene's circle is not touched. */
	double c[2], r;
	if (fitSphere(pointCount, &points[0].x, c, &r, 2))
		return SCENE_READOUT_FITTED;
	return fitted ? SCENE_READOUT_KEPT_LINE : SCENE_READOUT_NONE_LINE;
}

double sceneReadoutCenterX()
{
	return center[0];
}

double sceneReadoutCenterY()
{
	return center[1];
}

double sceneReadoutRadius()
{
	return radius;
}

} /* extern "C" */
