// What a frame hands to OpenGL. The test programs interpose glDrawArrays and
// glDrawElements: while a recording runs, each call with a count above 0 is copied out
// (the primitive, the index list, and the client arrays enabled at the call over the
// vertices it draws) before OpenGL draws it. A draw with a count of 0 draws nothing and
// is not recorded, nor is one that reads its arrays from buffer objects (the meshes of
// the scene: the pixels show what they draw).
#pragma once

#include <SDL_opengl.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace tavro_test {

struct DrawCall {
    GLenum primitive = 0;               // GL_POINTS, GL_LINES, GL_TRIANGLES...
    bool indexed = false;               // glDrawElements (else glDrawArrays)
    std::vector<std::uint32_t> indices; // glDrawElements' index list
    int first = 0;                      // glDrawArrays' first vertex
    int count = 0;                      // vertices or indices drawn
    // The client arrays as the call reads them: for glDrawArrays the vertices first to
    // first + count - 1, for glDrawElements vertices 0 to the largest index; as many
    // floats a vertex as the array has (3 for the mesh's arrays, 2 for the colour bar's
    // positions). Empty when that array was not enabled.
    std::vector<float> vertices, colours, normals;
    bool vertex_array = false, colour_array = false, normal_array = false;
    bool lit = false;                   // GL_LIGHTING at the call
    GLint polygon_mode = GL_FILL;       // for front faces, at the call
};

// Runs `act` and returns the draw calls it made, in order.
std::vector<DrawCall> draws_of(const std::function<void()>& act);

// The draw calls of one glout.refresh().
std::vector<DrawCall> draws_of_refresh();

}  // namespace tavro_test
