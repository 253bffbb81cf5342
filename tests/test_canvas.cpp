// The canvas before and after open(): starting values, projection figures, OpenGL state.
#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include "canvas_peer.h"
#include "frame_capture.h"

using tavro::GLcanvasTestPeer;
using P = tavro::GLcanvasTestPeer;

TEST(CanvasBeforeOpen, StartsAtZero) {
    EXPECT_EQ(&tavro::GLcanvas::instance(), &tavro::glout);
    EXPECT_EQ(P::Width(), 0);
    EXPECT_EQ(P::Height(), 0);
    EXPECT_EQ(P::fovx(), 0);
    EXPECT_EQ(P::fovy(), 0);
    EXPECT_EQ(P::DistancePerPixel(), 0);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(P::InvProjMat()[i], 0) << i;
    EXPECT_FALSE(P::Lighting());
    EXPECT_EQ(P::Mode(), tavro::DRAW_POINTS);
    EXPECT_FALSE(P::quit());
    EXPECT_TRUE(static_cast<bool>(tavro::glout));
}

TEST(CanvasOpen, Figures640x480) {
    tavro::glout.open(640, 480);
    EXPECT_FLOAT_EQ(P::fovy(), 45);
    EXPECT_NEAR(P::fovx(), 53.1301, 1e-4);
    EXPECT_NEAR(P::DistancePerPixel(), 0.0017258899, 1e-9);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(P::InvProjMat()[i], i % 5 == 0 ? 1 : 0) << i;
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    tavro::glout.refresh();
    EXPECT_EQ(tavro_test::frames_presented(), 1);
    EXPECT_EQ(tavro_test::last_frame().width, 640);
    EXPECT_EQ(tavro_test::last_frame().count_lit(), 0);
}
