// Writes the client's new-mail sound: a short two-note chime, synthesised
// so that the package carries no recorded sound. 16-bit mono PCM WAV.
//
//   orv_make_alert_sound OUTPUT.wav
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kRate = 22050;
constexpr double kNoteSeconds = 0.28;
// E6, then A6 a fourth above: a rising, friendly chime.
constexpr double kNotes[] = {1318.51, 1760.00};
constexpr double kVolume = 0.45;

void PutLittleEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

std::vector<std::int16_t> Chime() {
  const auto perNote = static_cast<std::size_t>(kNoteSeconds * kRate);
  std::vector<std::int16_t> samples;
  for (const double frequency : kNotes) {
    for (std::size_t i = 0; i < perNote; ++i) {
      const double t = static_cast<double>(i) / kRate;
      // A quick attack and an exponential decay, with a soft overtone,
      // sound like a struck bell rather than a beep.
      const double envelope = std::min(1.0, t / 0.004) * std::exp(-t * 11.0);
      const double tone = std::sin(2 * std::numbers::pi * frequency * t) +
                          0.3 * std::sin(4 * std::numbers::pi * frequency * t);
      samples.push_back(static_cast<std::int16_t>(32767 * kVolume * envelope * tone / 1.3));
    }
  }
  return samples;
}

std::string Wav(const std::vector<std::int16_t>& samples) {
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::string out = "RIFF";
  PutLittleEndian(out, 36 + dataBytes, 4);
  out += "WAVEfmt ";
  PutLittleEndian(out, 16, 4);         // format chunk size
  PutLittleEndian(out, 1, 2);          // PCM
  PutLittleEndian(out, 1, 2);          // mono
  PutLittleEndian(out, kRate, 4);      // samples per second
  PutLittleEndian(out, kRate * 2, 4);  // bytes per second
  PutLittleEndian(out, 2, 2);          // bytes per frame
  PutLittleEndian(out, 16, 2);         // bits per sample
  out += "data";
  PutLittleEndian(out, dataBytes, 4);
  for (const std::int16_t sample : samples) {
    PutLittleEndian(out, static_cast<std::uint16_t>(sample), 2);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: orv_make_alert_sound OUTPUT.wav\n");
    return 2;
  }
  const std::string wav = Wav(Chime());
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(wav.data(), static_cast<std::streamsize>(wav.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "orv_make_alert_sound: %s could not be written\n", argv[1]);
    return 1;
  }
  return 0;
}
