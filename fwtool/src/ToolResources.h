// The tool's embedded resources (pictures, catalogues) live in its static library; programs and
// tests that use them call this once after creating the application object.
#pragma once

void initToolResources();

class QTranslator;

// Installs the tool's Chinese catalogue, then Qt's own, each only when it loads; the translators
// stay installed for the program's life.
void installToolTranslators(QTranslator& toolTranslator, QTranslator& qtTranslator);
