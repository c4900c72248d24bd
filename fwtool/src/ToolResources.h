// The tool's embedded resources (pictures, catalogues) live in its static library; programs and
// tests that use them call this once after creating the application object.
#pragma once

void initToolResources();

class QTranslator;

// Installs the tool's Chinese catalogue, then Qt's own, each only when it loads; the translators
// stay installed for the program's life. With the tool's catalogue the language library records the
// Chinese code page, so that the scanner driver's texts (the flat-field correction's progress) come
// in Chinese too.
void installToolTranslators(QTranslator& toolTranslator, QTranslator& qtTranslator);
