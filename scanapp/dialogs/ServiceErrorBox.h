// How the service commands that talk to the version server (feedback, update check) tell a failed
// request: one box, the same icon and title in every command, so that the same failure reads the
// same wherever it happens.
#pragma once

#include <QString>

class QWidget;

// A critical box titled "error" (in the user's language) with the text.
void showServiceError(QWidget* parent, const QString& text);

// The box for a version server that could not be reached.
void showServerUnreachable(QWidget* parent);
