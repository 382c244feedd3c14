#include "secrets/secrets.h"

#include <gmock/gmock.h>

#include <string>

namespace tarnwick::secrets {
namespace {

TEST(SecretFiles, AreThoseOfCommonToolsButNotTheirExamples) {
  for (const char* path :
       {".env", "web/.env.production", "deploy/id_ed25519", "a/b/Server.PEM", ".aws/credentials",
        "home/.docker/config.json", "config/master.key", "client_secret_12.json", ".netrc"})
    EXPECT_TRUE(is_secret_file(path)) << path;
  for (const char* path :
       {".env.example", "env.py", "config.json", "docs/credentials.md", "src/secrets.py", "key.go",
        "aws/credentials.py", "keyboard.keymap", "config/secrets.yml.sample", ""})
    EXPECT_FALSE(is_secret_file(path)) << path;
}

/// Keys are put together here, so that no scanner takes this file for a leak.
std::string key(const std::string& prefix, std::size_t length) {
  constexpr std::string_view SOME = "q7Zt2Kd9Xw4Lm8Rv5Bn1Yc6Hj3Pf0Gs";
  std::string text = prefix;
  while (text.size() < prefix.size() + length) text += SOME[(text.size() * 7) % SOME.size()];
  return text;
}

TEST(Redaction, TakesOutKeysAndKeepsWhatTellsTheirKind) {
  const std::string body = key("", 40);
  const struct {
    std::string text, expected;
  } cases[] = {
      {"t = \"" + key("ghp_", 36) + "\"", "t = \"ghp_[redacted]\""},
      {"see AKIAQ7ZT2KD9XW4LM8RV.", "see AKIA[redacted]."},
      {"-----BEGIN RSA PRIVATE KEY-----\n" + body + "\n-----END RSA PRIVATE KEY-----",
       "-----BEGIN RSA PRIVATE KEY-----[redacted]-----END RSA PRIVATE KEY-----"},
      {"-----BEGIN PRIVATE KEY-----\n" + body, "-----BEGIN PRIVATE KEY-----[redacted]"},
      {"db = 'postgres://app:s3cr3tw0rd@db/x'", "db = 'postgres://app:[redacted]@db/x'"},
      {"{\"api_key\": \"" + body + "\"}", "{\"api_key\": \"[redacted]\"}"},
      {"const CLIENT_SECRET = '" + body + "';", "const CLIENT_SECRET = '[redacted]';"},
      {"a " + key("eyJ", 20) + "." + key("eyJ", 30) + "." + key("", 30) + " b", "a [redacted] b"},
  };
  for (const auto& c : cases) {
    const Redacted redacted = redact(c.text);
    EXPECT_EQ(redacted.text, c.expected);
    EXPECT_EQ(redacted.count, 1U) << c.text;
    EXPECT_EQ(redact(redacted.text).count, 0U) << "again: " << c.text;
  }
}

TEST(Redaction, LeavesOrdinaryCodeAsItIs) {
  for (const std::string text : {
           "password = getpass(\"Password for the user: \")",
           "token = \"your-api-token-goes-here\"",
           "ALPHABET_TOKEN = \"0123456789abcdefghijklmnopqrstuvwxyz\"",
           "AKIAXXXXXXXXXXXXXXXX",
           "sha = \"9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08\"",
           "http://localhost:8080/a@b",
           "http://user:password@host",
           "-----BEGIN CERTIFICATE-----\nMIIB8jCCAVugAwIBAgIBADANBgkqhkiG9w0BAQ\n-----END CERTIFICATE-----",
           "std::string_view key-less",
           "auth_url = \"https://example.com/oauth2/authorize\"",
           "",
       }) {
    EXPECT_EQ(redact(text).text, text);
    EXPECT_EQ(redact(text).count, 0U) << text;
  }
}

}  // namespace
}  // namespace tarnwick::secrets
