// Asynchronous playback of a WAV file by name, behind an interface that tests replace.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class QSoundEffect;

namespace editor {

class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  // Starts playing the file from its beginning and returns at once; a sound that is
  // playing stops first. Without an audio device or with a file that cannot be
  // decoded nothing is heard, and nothing fails.
  virtual void Play(const QString& path) = 0;
  virtual void Stop() = 0;
};

// Qt Multimedia's sound effect: it decodes and plays off the user-interface thread.
class QtSoundPlayer : public SoundPlayer {
 public:
  QtSoundPlayer();
  ~QtSoundPlayer() override;
  void Play(const QString& path) override;
  void Stop() override;

 private:
  std::unique_ptr<QSoundEffect> m_effect;
};

// Records what was asked, for tests.
class RecordingSoundPlayer : public SoundPlayer {
 public:
  void Play(const QString& path) override { calls << "play " + path; }
  void Stop() override { calls << "stop"; }
  QStringList calls;
};

}  // namespace editor
