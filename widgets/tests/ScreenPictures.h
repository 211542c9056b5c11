#pragma once

#include <QApplication>
#include <QDir>
#include <QImageReader>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <cstdio>

namespace widgets::test {

// A screens program's pictures: each window shown, settled and saved as
// <folder>/<prefix><name><suffix>.png; a @2x picture must be exactly twice
// its @1x one (the same layout on a screen twice the pixels).
class ScreenPictures {
public:
    ScreenPictures(QString program, QString folder, QString suffix, QString prefix = QString())
        : m_program(std::move(program)), m_folder(std::move(folder)), m_suffix(std::move(suffix)),
          m_prefix(std::move(prefix))
    {
        QDir().mkpath(m_folder);
    }

    void Save(const QString& name, QWidget& w)
    {
        w.show();
        w.raise();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        const QPixmap picture = w.grab();
        const QString file = Path(name, m_suffix);
        if (picture.isNull() || !picture.save(file)) {
            std::fprintf(stderr, "%s: %s could not be written\n", qPrintable(m_program), qPrintable(file));
            ++m_failures;
            return;
        }
        ++m_saved;
        if (m_suffix != QStringLiteral("@2x"))
            return;
        const QSize once = QImageReader(Path(name, QStringLiteral("@1x"))).size();
        if (once.isValid() && picture.size() != once * 2) {
            std::fprintf(stderr, "%s: %s@2x is %dx%d, not twice %dx%d\n", qPrintable(m_program), qPrintable(name),
                         picture.width(), picture.height(), once.width(), once.height());
            ++m_failures;
        }
    }
    // The program's exit code: 0 when every picture was saved as it should.
    int Result() const
    {
        std::printf("%s: %d pictures in %s\n", qPrintable(m_program), m_saved, qPrintable(m_folder));
        return m_failures == 0 && m_saved > 0 ? 0 : 1;
    }

private:
    QString Path(const QString& name, const QString& suffix) const
    {
        return QDir(m_folder).filePath(m_prefix + name + suffix + QStringLiteral(".png"));
    }

    QString m_program, m_folder, m_suffix, m_prefix;
    int m_failures = 0, m_saved = 0;
};

} // namespace widgets::test
