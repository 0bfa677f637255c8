// The control socket's request and answer, and the answer's text and JSON.
#include <gtest/gtest.h>

#include "headless/ControlProtocol.h"
#include "headless/ControlReply.h"

namespace orv::control {
namespace {

// Sends requests and answers through their encoding and back, feeds the decoders malformed bytes,
// and renders a Reply both as plain lines and as one JSON object.
TEST(ControlProtocolTest, ARequestReadsBackAndBrokenBytesAreRefused) {
  Request request;
  request.json = true;
  request.args = {"sync", "set", "download=3"};
  request.input = {"pass word"};
  Request back;
  ASSERT_TRUE(DecodeRequest(EncodeRequest(request), back));
  EXPECT_TRUE(back.json);
  EXPECT_EQ(back.args, request.args);
  EXPECT_EQ(back.input, request.input);
  // In turn: no closing zero byte, two wrong first fields around an empty one, and one byte more
  // than the limit. The explicit lengths keep the zero bytes, at which a plain literal would end.
  for (const std::string& bytes :
       {std::string("async"), std::string("x1\0", 3), std::string("\0", 1),
        std::string("jtrue\0", 6), std::string(kRequestLimit + 1, 'a')}) {
    EXPECT_FALSE(DecodeRequest(bytes, back)) << bytes.substr(0, 8);
  }
  int code = 0;
  std::string text;
  ASSERT_TRUE(DecodeAnswer(EncodeAnswer(65, "refused\n"), code, text));
  EXPECT_EQ(code, 65);
  EXPECT_EQ(text, "refused\n");
  // The code must be a number closed by a newline: "65" lacks the newline, "x" is no number.
  EXPECT_FALSE(DecodeAnswer("65", code, text));
  EXPECT_FALSE(DecodeAnswer("x\n", code, text));
}

TEST(ControlProtocolTest, AReplyPrintsAsLinesOrAsOneJsonObject) {
  Reply reply = Reply::Done("done \"now\"");
  // The words after the number appear in the text form alone; JSON keeps the bare 2. The tab stays
  // raw in text but must be escaped in JSON.
  reply.Number("download", 2, "headers and body").Flag("save-sent", false).Text("user", "a\tb");
  reply.AddRow({Reply::TextValue("id", "1"), Reply::TextValue("domain", "163.com")});
  EXPECT_EQ(reply.Render(false),
            "done \"now\"\ndownload: 2 (headers and body)\nsave-sent: false\nuser: a\tb\n"
            "1\t163.com\n");
  EXPECT_EQ(reply.Render(true),
            "{\"ok\": true, \"code\": 0, \"message\": \"done \\\"now\\\"\", \"download\": 2, "
            "\"save-sent\": false, \"user\": \"a\\u0009b\", \"items\": [{\"id\": \"1\", "
            "\"domain\": \"163.com\"}]}\n");
  // A reply without rows has no "items" key.
  EXPECT_EQ(Reply::Failed(kExitRefused, "no").Render(true),
            "{\"ok\": false, \"code\": 65, \"message\": \"no\"}\n");
}

}  // namespace
}  // namespace orv::control
