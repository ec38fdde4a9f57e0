// The settings stores of the base window: settings files of named typed variables per
// workstation, company or system (`memstanice`, `savevariables`, `restorevariables`,
// `getparametr`), the company table `Parametry` holding control values as XML
// (`saverestorevariablesxml`), parameter objects kept as XML in a text box
// (`saverestoreparameters`) and the configuration file Data/zelvar.cfg (`uzivatelconfig`).
// A window hands its controls over as containers (controls.h) and its variables and properties
// as a PropertyBag; the base window `fbase` delegates these operations to `WindowSettings`.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

#include "knih/core/value.h"
#include "knih/settings/controls.h"
#include "knih/settings/hooks.h"
#include "knih/settings/variables.h"
#include "knih/settings/zelvarcfg.h"

namespace zelvar::knih {

// The extension of every settings file not named by a workstation number.
inline const QString kVariableFileExtension = QStringLiteral("mem");

// A parameter window with its arguments, when `getparametr` must not open the window named
// like the settings with "INITULOZ" (windows serving several document kinds take the kind
// first: {"objednavkypar", {"P", "INITULOZ"}}).
struct ParameterWindowCall {
    QString window;
    QStringList arguments;
};

// One member of a parameter object (`saverestoreparameters`), in the object's order.
struct ParameterMember {
    QString name;
    Value value;
};
using ParameterObject = std::vector<ParameterMember>;

class WindowSettings {
public:
    // `root` is the window itself (its controls and the pages of `Pgfrm1`); `properties` may
    // be null for a window whose lists name nothing.
    WindowSettings(QString windowName, SettingsContainer* root, PropertyBag* properties);

    const QString& windowName() const { return windowName_; }

    // Full file name of a settings file. Name: the given one or the window's in lower case,
    // cleaned by validfilename; names beginning with "firmy" live in Data. Extension: "." and
    // the given one, else the workstation's (".001" without a main window). Path: the given
    // folder (relative to the program folder), else the company folder. In the per-user
    // local copy, workstation files move to the local folder (copied there on first use).
    QString memstanice(const QString& name = {}, const QString& extension = {},
                       const QString& path = {}) const;

    // Writes the unbound base controls lying directly in `page` (or the window) that pass the
    // tag filter, and the entries of `list`, as pm_ variables, replacing the file.
    // Throws SettingsWriteError.
    void savevariables(const QString& name = {}, const QString& extension = {},
                       const QString& path = {}, const QString& list = {}, const QString& tag = {},
                       SettingsContainer* page = nullptr);
    // Sets those controls and entries from the file where the stored type matches.
    void restorevariables(const QString& name = {}, const QString& extension = {},
                          const QString& path = {}, const QString& list = {},
                          const QString& tag = {}, SettingsContainer* page = nullptr);
    // The same for every unbound value control of the window and its pages, no tag filter,
    // list entries as single values only.
    void savevariablesall(const QString& name = {}, const QString& extension = {},
                          const QString& path = {}, const QString& list = {});
    void restorevariablesall(const QString& name = {}, const QString& extension = {},
                             const QString& path = {}, const QString& list = {});

    // One parameter of an agenda: the company file's value over the workstation file's; when
    // neither has it, the parameter window runs once with "INITULOZ" to write its defaults.
    // `defaultValue` (false unless given) when it is still missing.
    Value getparametr(const QString& file, const QString& variable,
                      const std::optional<ParameterWindowCall>& initform = std::nullopt,
                      const Value& defaultValue = Value(false)) const;

    QString uzivatelconfig(const QString& key, int index = 1,
                           const QString& defaultValue = {}) const {
        return knih::uzivatelconfig(key, index, defaultValue);
    }

    // GET_VARIABLE...: the stored text (QString); RESTORE_FORM...: whether anything was stored
    // (bool); SAVE_FORM...: null. Throws std::invalid_argument for another action and, when
    // saving, when no Parametry store is installed or it cannot commit.
    Value saverestorevariablesxml(const QString& action, const QString& list = {},
                                  const QString& module = {});
    // The same over `parent`: a window (its controls, then its pages) or a page frame (its
    // pages); null means this window.
    Value saverestorevariablesxmlparent(const QString& action, const QString& list,
                                        const QString& module, SettingsContainer* parent);

    // "SAVE": the text, number (whole, up to 15 digits) and logical members as one XML
    // record into `textBox`; "RESTORE": those members back from it. Nothing happens for an
    // object without such members; an unreadable text leaves the object unchanged.
    static void saverestoreparameters(const QString& action, ParameterObject& object,
                                      QString& textBox);

private:
    struct XmlRequest;
    void saverestorevariablesxmlsaveall(SettingsContainer* container, XmlRequest& request);
    void saverestorevariablesxmlrestoreall(SettingsContainer* container, XmlRequest& request);

    QString windowName_;
    SettingsContainer* root_;
    PropertyBag* properties_;
};

}  // namespace zelvar::knih
