#pragma once

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>
#include <QPixmap>
#include <QString>
#include <QThread>
#include <QWindow>
#include <QWidget>

#include <cstdio>
#include <string>
#include <utility>

#include "widgets/WindowWalk.h"

namespace widgets {

// The screens programs' picture taker: <folder>/<prefix><name><suffix>.png,
// and a @2x picture must be its @1x one at twice the pixels (the same
// layout on a screen of the same size in device-independent pixels). Each
// window shown is walked for the desktop's habits too (WindowWalk.h), and
// every finding counts as a failure.
class ScreenShots {
public:
    ScreenShots(QString folder, QString suffix, QString prefix, std::string program)
        : m_folder(std::move(folder)), m_suffix(std::move(suffix)), m_prefix(std::move(prefix)),
          m_program(std::move(program))
    {
    }

    // True when the picture is saved and the window is sound.
    bool Save(const QString& name, QWidget& w)
    {
        w.show();
        w.raise();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        // On a loaded machine the display server maps the window later.
        QElapsedTimer waited;
        waited.start();
        while (w.windowHandle() && !w.windowHandle()->isExposed() && waited.elapsed() < 3000) {
            QThread::msleep(5);
            QApplication::processEvents();
        }
        const QPixmap picture = w.grab();
        const QString file = QDir(m_folder).filePath(m_prefix + name + m_suffix + ".png");
        if (picture.isNull() || !picture.save(file)) {
            std::fprintf(stderr, "%s: %s could not be written\n", m_program.c_str(), qPrintable(file));
            ++m_failures;
            return false;
        }
        ++m_saved;
        bool sound = true;
        for (const QString& finding : WalkWindow(w, m_prefix + name + m_suffix)) {
            std::fprintf(stderr, "%s: %s\n", m_program.c_str(), qPrintable(finding));
            ++m_failures;
            sound = false;
        }
        if (m_suffix != QStringLiteral("@2x"))
            return sound;
        const QSize once = QImageReader(QDir(m_folder).filePath(m_prefix + name + "@1x.png")).size();
        if (once.isValid() && picture.size() != once * 2) {
            std::fprintf(stderr, "%s: %s@2x is %dx%d, not twice its @1x picture (%dx%d)\n", m_program.c_str(),
                         qPrintable(name), picture.width(), picture.height(), once.width(), once.height());
            ++m_failures;
            return false;
        }
        return sound;
    }
    // Findings of a further check of a window shown (WalkClipped), each a
    // failure too.
    void Count(const QStringList& findings)
    {
        for (const QString& finding : findings) {
            std::fprintf(stderr, "%s: %s\n", m_program.c_str(), qPrintable(finding));
            ++m_failures;
        }
    }
    int Failures() const { return m_failures; }
    int Saved() const { return m_saved; }

private:
    QString m_folder, m_suffix, m_prefix;
    std::string m_program;
    int m_failures = 0, m_saved = 0;
};

} // namespace widgets
