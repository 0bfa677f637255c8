// Writes well-formed starting inputs for the fuzz targets:
//   fuzz_seeds CONTAINER_DIR RESPONSE_DIR [REQUEST_DIR]
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "transport/Container.h"

namespace {

std::string Drain(orv::IReader& reader) {
  std::string out;
  char piece[4096];
  for (int got; (got = reader.Read(piece, sizeof(piece))) > 0;)
    out.append(piece, static_cast<std::size_t>(got));
  return out;
}

std::string Container(const char* document,
                      const std::vector<std::pair<std::string, bool>>& parts) {
  tinyxml2::XMLDocument xml;
  xml.Parse(document);
  std::vector<orv::PartRecord> records;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    orv::PartRecord record;
    record.index = static_cast<std::uint16_t>(i + 1);
    record.compressed = parts[i].second ? 1 : 0;
    record.length = static_cast<std::uint32_t>(parts[i].first.size());
    auto data = std::make_unique<orv::StreamBuffer>(2048);
    data->Write(parts[i].first.data(), static_cast<int>(parts[i].first.size()));
    record.data = std::move(data);
    records.push_back(std::move(record));
  }
  std::unique_ptr<orv::StreamBuffer> body;
  if (orv::serialiseContainer(xml, records, body) != orv::S_OK) return {};
  return Drain(*body);
}

void Save(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: fuzz_seeds CONTAINER_DIR RESPONSE_DIR [REQUEST_DIR]\n");
    return 2;
  }
  const std::string text(3000, 'a');
  const std::vector<std::string> containers = {
      Container("<mxml><response errorcode=\"0\"/></mxml>", {}),
      Container("<mxml><response errorcode=\"404\"/></mxml>", {{"plain data", false}}),
      Container("<mxml><response operation=\"fetch\"><email id=\"1\"/></response></mxml>",
                {{text, true}, {"second", false}}),
  };
  for (std::size_t i = 0; i < containers.size(); ++i) {
    Save(std::string(argv[1]) + "/seed" + std::to_string(i), containers[i]);
    const std::string http =
        "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(containers[i].size()) + "\r\n\r\n" +
        containers[i];
    Save(std::string(argv[2]) + "/seed" + std::to_string(i), std::string("\x01\x02", 2) + http);
  }
  Save(std::string(argv[2]) + "/seed-nolength",
       std::string("\x00\x10", 2) + "HTTP/1.0 200 OK\r\n\r\nSM");
  if (argc == 4) {
    // Requests of the service port: the first byte is the piece size.
    const std::string login = Container(
        "<mxml version=\"2.0\"><request operation=\"Login\"><username>a</username>"
        "<password>b</password></request></mxml>",
        {{text, true}});
    const std::string head =
        "POST http://127.0.0.1:8080/mxml.groovy HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "Cookie: a=b; JSESSIONID=0123456789abcdef\r\nContent-Length: ";
    Save(std::string(argv[3]) + "/seed-login",
         "\x07" + head + std::to_string(login.size()) + "\r\n\r\n" + login);
    Save(std::string(argv[3]) + "/seed-tunnel", "\x40GET /tunnel.groovy?sessionid=abc\r\n");
  }
  return 0;
}
