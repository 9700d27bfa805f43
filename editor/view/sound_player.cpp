#include "view/sound_player.h"

#include <QSoundEffect>
#include <QUrl>

namespace editor {

QtSoundPlayer::QtSoundPlayer() = default;
QtSoundPlayer::~QtSoundPlayer() = default;

void QtSoundPlayer::Play(const QString& path) {
  // A fresh effect per start: setting the same source again would not reload a file
  // that was rewritten (resynthesis writes to the same name).
  m_effect = std::make_unique<QSoundEffect>();
  m_effect->setSource(QUrl::fromLocalFile(path));
  m_effect->play();
}

void QtSoundPlayer::Stop() {
  if (m_effect) m_effect->stop();
}

}  // namespace editor
