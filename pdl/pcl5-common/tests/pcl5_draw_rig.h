// The PCL5c drawing tests: the drawing fixture on the colour emitter.
#pragma once

#include "pcl5_draw_fixture.h"
#include "pdl/pcl5c/pdl_pcl5c.h"

namespace pcl5draw {

class DrawFixture : public DrawFixtureOf<CPdlPcl5C> {};

}  // namespace pcl5draw
