#pragma once

#include <QDir>
#include <QString>
#include <QWidget>

#include <cstdio>

#include "widgets/ScreenShots.h"

namespace widgets::test {

// A screens program's pictures: each window shown, settled, saved as
// <folder>/<prefix><name><suffix>.png and walked, through the one picture
// taker of every screens program (widgets/ScreenShots.h).
class ScreenPictures {
public:
    ScreenPictures(QString program, QString folder, QString suffix, QString prefix = QString())
        : m_program(std::move(program)), m_folder(std::move(folder)), m_suffix(suffix), m_prefix(prefix),
          m_shots(m_folder, std::move(suffix), std::move(prefix), m_program.toStdString())
    {
        QDir().mkpath(m_folder);
    }

    void Save(const QString& name, QWidget& w) { m_shots.Save(name, w); }
    // The window saved last, checked for controls not seen whole as well.
    void SaveWhole(const QString& name, QWidget& w)
    {
        m_shots.Save(name, w);
        m_shots.Count(widgets::WalkClipped(w, m_prefix + name + m_suffix));
    }
    // The program's exit code: 0 when every picture was saved as it should
    // and no window broke a habit.
    int Result() const
    {
        std::printf("%s: %d pictures in %s\n", qPrintable(m_program), m_shots.Saved(), qPrintable(m_folder));
        return m_shots.Failures() == 0 && m_shots.Saved() > 0 ? 0 : 1;
    }

private:
    QString m_program, m_folder, m_suffix, m_prefix;
    widgets::ScreenShots m_shots;
};

} // namespace widgets::test
