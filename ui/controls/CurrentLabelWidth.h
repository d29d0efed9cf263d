// The label width, in pixels, that every control copies when it is constructed. A view
// builder may replace it by a measured width for the controls of one view and puts the old
// value back when the view is complete. One per control library.
#pragma once

inline int CurrentLabelWidth = 160;
