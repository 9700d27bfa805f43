// A main window ready for interaction tests: a fixed client size, a recording of known
// length without samples (panel ranges and F0 rows only), scripted prompts, a recording
// sound output and a clock the test moves.
#pragma once

#include <QLineEdit>
#include <QPoint>
#include <QSlider>
#include <QString>
#include <QtTest>
#include <cmath>
#include <memory>

#include "view/editor_dlg.h"
#include "view/editor_ids.h"
#include "view/ms_clock.h"
#include "view/sound_player.h"
#include "view/ui_prompts.h"

namespace editor::test {

struct DialogFixture {
  static constexpr int kWidth = 1200;
  static constexpr int kHeight = 800;
  // The recording spans 0 .. 4 s; the panels start 0.4 s before it.
  static constexpr double kFullStartS = -0.4;
  static constexpr double kFullEndS = 4.0;
  static constexpr int kF0Rows = 400;

  ScriptedPrompts prompts;
  RecordingSoundPlayer sound;
  ManualMsClock clock;
  std::unique_ptr<CEditorDlg> dlg;

  DialogFixture() { Reset(); }

  void Reset() {
    dlg = std::make_unique<CEditorDlg>();
    dlg->SetPrompts(&prompts);
    dlg->SetSoundPlayer(&sound);
    dlg->SetClock(&clock);
    dlg->OnInitDialog();
    dlg->setWindowState(Qt::WindowNoState);
    dlg->resize(kWidth, kHeight);
    dlg->LayoutControls();
    dlg->m_wavePanel.SetRange(kFullStartS, kFullEndS, -1.0, 1.0);
    dlg->m_f0Panel.SetRange(kFullStartS, kFullEndS, std::log(50.0), std::log(450.0));
    dlg->m_f0Table.SetColumns(1);
    dlg->m_f0Table.SetRows(kF0Rows);
    for (int i = 0; i < kF0Rows; ++i) dlg->m_f0Table.Row(i)[0] = i * 0.01;
    dlg->m_wavPath = "/recordings/x.wav";
    dlg->m_params.Fb = 150.0;
    Loaded();
  }

  CEditorDlg& d() { return *dlg; }

  // Marks the loaded commands saved and shows the window, active, so that its keys reach
  // the shortcuts.
  void ShowSaved() {
    dlg->m_doc.MarkSaved();
    dlg->show();
    dlg->activateWindow();
  }
  bool Active() { return QTest::qWaitForWindowActive(dlg.get()); }
  void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(dlg.get(), key, mods);
  }
  QLineEdit* Box(int id) const { return dlg->Edit(id); }
  QSlider* Slider(int id) const { return dlg->Slider(id); }
  QString BoxText(int id) const { return dlg->Edit(id)->text(); }

  // Client pixel of a data point in a panel.
  static QPoint At(const CPlotPanel& panel, double x, double y) {
    return QPoint(panel.XToPixel(x), panel.YToPixel(y));
  }
  QPoint ToneAt(double t, double v) const { return At(dlg->m_tonePanel, t, v); }
  QPoint PhraseAt(double t, double v) const { return At(dlg->m_phrasePanel, t, v); }

  // Puts commands into the model as a loaded file would and selects the first ones.
  void AddTone(double t1, double t2, double a, double t3 = 0, double t4 = 0, double a34 = 0) {
    dlg->m_params.tones.InsertFull({t1, t2, a, t3, t4, a34, 20.0});
  }
  void AddPhrase(double t0, double t0e, double ap, double alpha = 2.0) {
    dlg->m_params.phrases.InsertFull({t0, t0e, ap, alpha});
  }
  // The loaders set alpha, beta and gamma before the set-up.
  void Loaded() {
    dlg->m_alpha = 2.0;
    dlg->m_beta = 20.0;
    dlg->m_gamma = dlg->m_params.gamma;
    dlg->SetupAfterLoad();
  }

  QStringList Messages() const { return prompts.MessageTexts(); }
};

}  // namespace editor::test
