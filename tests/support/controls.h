#pragma once

#include <QObject>
#include <QString>
#include <cstdio>
#include <cstdlib>

namespace tallowin {

// A window's control by its object name, as a user's script or a test sees it. A name that is
// not there ends the test program at once: every later step would only hide the mistake.
template <typename Control>
Control* Find(const QObject& window, const char* name) {
    auto* control = window.findChild<Control*>(QString::fromLatin1(name));
    if (control == nullptr) {
        std::fprintf(stderr, "no control named %s in %s\n", name, qPrintable(window.objectName()));
        std::abort();
    }
    return control;
}

template <typename Control>
Control* Find(const QObject* window, const char* name) {
    return Find<Control>(*window, name);
}

// A window held by a smart pointer.
template <typename Control, typename Owner>
requires requires(const Owner& owner) {
    owner.get();
}
Control* Find(const Owner& window, const char* name) {
    return Find<Control>(*window.get(), name);
}

}  // namespace tallowin
