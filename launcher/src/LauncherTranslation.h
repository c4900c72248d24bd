// The launcher's texts in the chosen language. Its message boxes show the catalogue's "yes" on
// their OK button, so that a Chinese box has no English button.
#pragma once

#include <QString>
#include <QTranslator>

#include <string>

namespace vlupgrade {

// The embedded catalogue of the language ("english" has none: the sources show).
QString catalogueFor(const std::string& language);

// Installs the catalogue of the language (when it loads) into the application for its lifetime.
class LauncherTranslation {
public:
    explicit LauncherTranslation(const std::string& language);
    ~LauncherTranslation();
    LauncherTranslation(const LauncherTranslation&) = delete;
    LauncherTranslation& operator=(const LauncherTranslation&) = delete;

private:
    // Answers Qt's text of the OK button with the catalogue's "yes"; nothing else.
    class OkButtonText : public QTranslator {
    public:
        explicit OkButtonText(const QTranslator& catalogue) : catalogue_(catalogue) {}
        QString translate(const char* context, const char* sourceText, const char* disambiguation,
                          int n) const override;
        bool isEmpty() const override { return catalogue_.isEmpty(); }

    private:
        const QTranslator& catalogue_;
    };

    QTranslator catalogue_;
    OkButtonText okButton_{catalogue_};
    bool installed_ = false;
};

} // namespace vlupgrade
