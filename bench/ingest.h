// Hands a generated mesh to the canvas the way a caller that no longer needs its arrays
// does: moved in, so the call's by-value parameters take over the storage.
#pragma once

#include <OpenGL_lib.h>

#include "mesh.h"

namespace tavro_bench {

inline void ingest(Mesh m, tavro::DrawMode mode) {
    tavro::glout.setVertices(std::move(m.positions), std::move(m.colours), std::move(m.indices), mode);
}

}  // namespace tavro_bench
