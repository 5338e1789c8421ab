#ifndef TOOLS_WAKESCOPE_PLOT_SVG_TIMELINE_H
#define TOOLS_WAKESCOPE_PLOT_SVG_TIMELINE_H

// Draws timelines as one SVG picture: a panel per run, oldest first, each
// with its lanes on an axis of the log's own uptime seconds.

#include <string>
#include <vector>

#include "timeline.h"

namespace wakescope_plot {

std::string RenderSvg(const std::vector<Timeline>& runs);

// Text made safe for SVG character data and attribute values.
std::string EscapeXml(const std::string& text);

}  // namespace wakescope_plot

#endif
