// Rules of the progress window `term`: how many lines a message takes at the memo width of 50
// characters, how tall the message label becomes, and what one `updatebar` call shows.
#pragma once

#include <QString>
#include <optional>

namespace zelvar::knih {

inline constexpr int kProgressMemoWidth = 50;

// Lines the text occupies when each of its lines is word-wrapped at `width` characters (a word
// longer than the width is broken); an empty text takes no line.
int memoLineCount(const QString& text, int width = kProgressMemoWidth);

// The label's initial height plus (lines - 1) × the initial height, never below the initial.
int progressLabelHeight(int initialHeight, int lines);

// What one `updatebar` call shows.
struct ProgressStep {
    int percent = 0;         // whole percent, 0..100
    int barWidth = 0;        // filled bar in pixels
    QString label;           // "37% "
    QString caption;         // "37% Pracuji ..." (only for a movable window, else empty)
    bool whiteText = false;  // the filled bar has reached the label
    bool finished = false;   // 100: wait a second and close
};

// Below 100 a call whose whole part equals the last shown percent changes nothing (nullopt);
// otherwise the percent is clamped to 0..100 and the bar fills the frame's inner width
// (frame width - 6).
std::optional<ProgressStep> progressStep(double percent, int lastPercent, int barFrameWidth,
                                         bool movable);

}  // namespace zelvar::knih
