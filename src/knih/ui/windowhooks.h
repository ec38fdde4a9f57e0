// What the base windows hand to the program around them: the quit protocol that Alt+F4 starts
// (installed by the main window, whose toolbar button "Konec" runs it) and the help viewer that
// F1 opens at the topic of the window that last got the focus.
#pragma once

#include <QString>
#include <functional>

namespace zelvar::knih {

using QuitHook = std::function<void()>;
using HelpHook = std::function<void(const QString& topic)>;

// Replaces the hook; an empty function removes it.
void setQuitHook(QuitHook hook);
void setHelpHook(HelpHook hook);

// While a layout designer is open the main window must not close: the designer clears the flag
// for its time and the main window's close handling asks it.
void setMainWindowClosable(bool closable);
bool mainWindowClosable();

// Alt+F4 in any window: runs the quit protocol when the main window has installed it.
void runQuitProtocol();

// The topic F1 opens. Every window binds its own when it gets the focus; the binding outlives
// the window until the next window gets the focus.
void bindF1(const QString& topic);
QString boundF1Topic();
// F1: opens the help viewer at the bound topic.
void pressF1();

}  // namespace zelvar::knih
