// Zoom rules of the window set-up: which windows the user's zoom factor leaves alone, the
// smaller share that windows laid out at font size 9 get, and how sizes, fonts and page frames
// scale. The window layer applies these numbers to its widgets.
#pragma once

#include <QString>

namespace zelvar::knih {

// Windows laid out at font size 9 grow by this share of the factor.
inline constexpr double kFont9ZoomShare = 0.89;
// A scaled page frame loses this many pixels per unit of the factor above 1.
inline constexpr double kPageFrameHeightLoss = 20.0;

// The main window, its settings window, the customer display and windows with a background
// picture keep their size at every factor.
bool zoomExcluded(const QString& windowName, bool hasBackgroundPicture);

// The factor a window is scaled by: 0.89 × factor for a window whose font size is 9.
double zoomFactorForWindow(double factor, double windowFontSize);

// A position or size in pixels times the factor, to the nearest pixel.
int zoomPixels(int value, double factor);
// A font size in points times the factor (fractional points are kept).
double zoomFontSize(double pointSize, double factor);
// A page frame's height: scaled like any control, then reduced by (factor - 1) × 20.
int zoomPageFrameHeight(int height, double factor);

}  // namespace zelvar::knih
