// LVRUTLGenericTransformation: a local frame, given by an origin point (its fixed point, in world
// coordinates), three rotation angles in degrees and optional scale factors, and the mapping of
// points between that frame and world coordinates in both directions. A local offset from the
// origin is scaled first, then turned by angleZ about Z, by angleY about Y and by -angleX about
// X: the linear part of the local-to-world mapping is Rx(-angleX) Ry(angleY) Rz(angleZ) D, with
// right-handed rotations on column vectors and D the diagonal of the factors.
// The object owns its transformations; it may be read by several threads at once while nobody
// calls setFromParams.
//
// Without factors (a default object, or setFromParams with null scales) the transformations carry
// no scaling and GetScale reports 1 for each axis. A zero factor makes the local-to-world mapping
// flatten its axis (the local offset along it is dropped) and its inverse singular: the
// world-to-local transformation is then all NaN, and so is every point it maps. Otherwise the
// world-to-local mapping uses the inverse of the linear part alone, which depends neither on the
// origin nor on the translation stored beside it: however large the origin or far from 1 the
// factors, it is finite wherever the offsets it maps and their images are. The translation of a
// stored transformation (the scaling's, about the origin) may overflow where the mappings do not.
#pragma once

#include "LVRUTLCommon/LVRUTLExport.h"
#include "LVRUTLCommon/platform/ZURMathPoint.h"
#include "LVRUTLCommon/platform/ZURMathTransformation.h"

class LVRUTL_API LVRUTLGenericTransformation {
public:
    // Origin (0, 0, 0), both transformations the identity, factors 1.
    LVRUTLGenericTransformation() = default;
    LVRUTLGenericTransformation(const ZURMathPoint& origin, double angleZ, double angleY,
                                double angleX, const double* const scales);
    LVRUTLGenericTransformation(const LVRUTLGenericTransformation&) = default;
    LVRUTLGenericTransformation& operator=(const LVRUTLGenericTransformation&) = default;
    virtual ~LVRUTLGenericTransformation();

    // Rebuilds the frame from origin, the three angles (degrees) and scales, which points to
    // three factors or is null for none. Nothing of an earlier set-up remains: the same arguments
    // always give the same transformations and mappings.
    void setFromParams(const ZURMathPoint& origin, double angleZ, double angleY, double angleX,
                       const double* const scales);

    // Factor i (0, 1 or 2) of the current scaling, 1 without factors; NaN for any other i.
    double GetScale(int i) const;

    // The stored transformations: rotations (and the scaling, about the origin) that keep the
    // world point (0, 0, 0) fixed when there are no factors.
    ZURMathTransformation& getLocalToWorldTransform() { return localToWorld_; }
    ZURMathTransformation& getWorldToLocalTransform() { return worldToLocal_; }

    // out = origin + (linear part of the local-to-world transformation) (in - origin). in is read
    // completely before out is written, so both may be the same point.
    void transformPointLocalToWorld(const ZURMathPoint& in, ZURMathPoint& out) const;
    // The same with the world-to-local transformation.
    void transformPointWorldToLocal(const ZURMathPoint& in, ZURMathPoint& out) const;

private:
    ZURMathPoint origin_;
    ZURMathTransformation localToWorld_;
    ZURMathTransformation worldToLocal_;
    double scales_[3] = {1.0, 1.0, 1.0};
};
