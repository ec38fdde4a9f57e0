/*
 * Binds each dialog's registry name to a factory that builds its class with the parent passed in
 * at opening, so registering constructs no dialog.
 */
#include "knih/controls/controlswindows.h"

#include "knih/controls/datumsestavy.h"
#include "knih/controls/input.h"
#include "knih/controls/kalendar.h"
#include "knih/controls/memodialogs.h"
#include "knih/ui/windowfactory.h"

namespace zelvar::knih {

namespace {

// W needs a constructor taking a QWidget parent; the name must be Latin-1.
template <typename W>
void add(const char* name) {
    WindowFactory::instance().registerWindow(QString::fromLatin1(name),
                                             [](QWidget* parent) { return new W(parent); });
}

}  // namespace

void registerControlsWindows() {
    add<Kalendar>("kalendar");
    add<Input>("input");
    add<Inputrok>("inputrok");
    add<Zoommemo>("zoommemo");
    add<Datumsestavy>("datumsestavy");
    add<Ssmemo>("ssmemo");
}

}  // namespace zelvar::knih
