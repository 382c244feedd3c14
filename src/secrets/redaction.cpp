// Keys are found in one pass from left to right. At each place where a word begins, three kinds of rules are
// tried: shapes of tokens that services publish (a prefix, then a run of characters of a set and length),
// marks of private key blocks and of passwords in URLs, and assignments of random-looking literals to names
// that say "secret". The last is the only guess; it asks for a quoted literal with letters, digits and much
// entropy, so that identifiers and placeholders stay.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "secrets/secrets.h"

namespace tarnwick::secrets {
namespace {

constexpr std::string_view MARK = "[redacted]";

/// Sets of characters, as bits.
enum Set : std::uint8_t { DIGIT = 1, UPPER = 2, LOWER = 4, DASH = 8, UNDERSCORE = 16, DOT = 32, BASE64 = 64 };

constexpr unsigned ALNUM = DIGIT | UPPER | LOWER;
constexpr unsigned WORD = ALNUM | UNDERSCORE;
constexpr unsigned URL = WORD | DASH;

constexpr bool holds(unsigned set, char c) {
  if (c >= '0' && c <= '9') return (set & DIGIT) != 0;
  if (c >= 'A' && c <= 'Z') return (set & UPPER) != 0;
  if (c >= 'a' && c <= 'z') return (set & LOWER) != 0;
  if (c == '-') return (set & DASH) != 0;
  if (c == '_') return (set & UNDERSCORE) != 0;
  if (c == '.') return (set & DOT) != 0;
  return (c == '+' || c == '/' || c == '=') && (set & BASE64) != 0;
}

/// A token of a service: its prefix, then at least `least` characters of a set, all of which belong to it.
struct Shape {
  std::string_view prefix;
  unsigned set;
  std::size_t least;
};

constexpr std::array<Shape, 46> SHAPES = {{
    {"AKIA", UPPER | DIGIT, 16},
    {"ASIA", UPPER | DIGIT, 16},
    {"ABIA", UPPER | DIGIT, 16},
    {"ghp_", ALNUM, 36},
    {"gho_", ALNUM, 36},
    {"ghu_", ALNUM, 36},
    {"ghs_", ALNUM, 36},
    {"ghr_", ALNUM, 36},
    {"github_pat_", WORD, 60},
    {"glpat-", URL, 20},
    {"gldt-", URL, 20},
    {"glrt-", URL, 20},
    {"xoxb-", ALNUM | DASH, 20},
    {"xoxp-", ALNUM | DASH, 20},
    {"xoxa-", ALNUM | DASH, 20},
    {"xoxe-", ALNUM | DASH, 20},
    {"xoxs-", ALNUM | DASH, 20},
    {"xapp-", ALNUM | DASH, 20},
    {"sk_live_", ALNUM, 20},
    {"rk_live_", ALNUM, 20},
    {"sk_test_", ALNUM, 20},
    {"AIza", URL, 35},
    {"GOCSPX-", URL, 24},
    {"ya29.", URL, 30},
    {"npm_", ALNUM, 36},
    {"pypi-AgEI", URL, 50},
    {"SG.", URL | DOT, 60},
    {"dop_v1_", DIGIT | LOWER, 64},
    {"doo_v1_", DIGIT | LOWER, 64},
    {"hf_", ALNUM, 34},
    {"shpat_", ALNUM, 32},
    {"shpss_", ALNUM, 32},
    {"sk-ant-", URL, 40},
    {"sk-proj-", URL, 40},
    {"sk-", ALNUM, 40},
    {"hvs.", URL, 40},
    {"hvb.", URL, 40},
    {"dp.pt.", ALNUM, 40},
    {"lin_api_", ALNUM, 40},
    {"PMAK-", ALNUM | DASH, 50},
    {"rubygems_", DIGIT | LOWER, 48},
    {"EAACEdEose0cBA", ALNUM, 10},
    {"AccountKey=", ALNUM | BASE64, 40},
    {"key-", DIGIT | LOWER, 32},
    {"SK", DIGIT | LOWER, 32},
    {"AGE-SECRET-KEY-1", UPPER | DIGIT, 50},
}};

constexpr std::array<std::string_view, 12> SECRET_NAMES = {
    "password", "passwd", "secret",     "token",      "apikey",     "api_key",
    "api-key",  "auth",   "access_key", "access-key", "credential", "private_key"};

constexpr std::size_t LEAST_LITERAL = 16;
constexpr std::size_t MAX_LITERAL = 512;
constexpr std::size_t MAX_NAME = 100;
/// Bits a character of a random literal: words and paths have less.
constexpr double LEAST_ENTROPY = 3.5;

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

double entropy(std::string_view text) {
  std::array<std::size_t, 256> counts{};
  for (const char c : text) ++counts[static_cast<unsigned char>(c)];
  double bits = 0;
  for (const std::size_t count : counts) {
    const double share = static_cast<double>(count) / static_cast<double>(text.size());
    if (count > 0) bits -= share * std::log2(share);
  }
  return bits;
}

bool looks_random(std::string_view literal) {
  if (literal.size() < LEAST_LITERAL || literal.size() > MAX_LITERAL) return false;
  std::size_t digits = 0;
  std::size_t letters = 0;
  std::size_t ascending = 0;  // alphabets are not random
  for (std::size_t i = 0; i < literal.size(); ++i) {
    if (!holds(URL | DOT | BASE64, literal[i])) return false;
    digits += holds(DIGIT, literal[i]) ? 1U : 0U;
    letters += holds(UPPER | LOWER, literal[i]) ? 1U : 0U;
    ascending += i > 0 && literal[i] == literal[i - 1] + 1 ? 1U : 0U;
  }
  return digits >= 2 && letters >= 2 && 2 * ascending < literal.size() && entropy(literal) >= LEAST_ENTROPY;
}

class Redactor {
 public:
  explicit Redactor(std::string_view text) : text_(text) { result_.text.reserve(text.size()); }

  Redacted run() {
    while (at_ < text_.size()) {
      const bool begins = at_ == 0 || !holds(WORD, text_[at_ - 1]);
      if (!(begins && token()) && !key_block() && !url_password() && !literal()) ++at_;
    }
    keep_until(text_.size());
    return std::move(result_);
  }

 private:
  void keep_until(std::size_t end) {
    result_.text += text_.substr(kept_, end - kept_);
    kept_ = end;
  }

  /// Takes out [begin, end) and goes on behind it.
  bool take_out(std::size_t begin, std::size_t end) {
    keep_until(begin);
    result_.text += MARK;
    ++result_.count;
    at_ = kept_ = end;
    return true;
  }

  std::size_t run_end(std::size_t from, unsigned set) const {
    while (from < text_.size() && holds(set, text_[from])) ++from;
    return from;
  }

  bool token() {
    const std::string_view rest = text_.substr(at_);
    if (rest.starts_with("eyJ")) return web_token();
    for (const Shape& shape : SHAPES) {
      if (rest.front() != shape.prefix.front() || !rest.starts_with(shape.prefix)) continue;
      const std::size_t begin = at_ + shape.prefix.size();
      const std::size_t end = run_end(begin, shape.set);
      if (end - begin >= shape.least && varies(text_.substr(begin, end - begin))) return take_out(begin, end);
    }
    return false;
  }

  /// A placeholder such as `AKIAXXXXXXXXXXXXXXXX` is no key.
  static bool varies(std::string_view text) { return entropy(text) >= 2.0; }

  /// Three parts of base64, of which the first two are JSON objects.
  bool web_token() {
    const std::size_t first = run_end(at_, URL);
    if (first - at_ < 12 || !text_.substr(first).starts_with(".eyJ")) return false;
    const std::size_t second = run_end(first + 1, URL);
    if (second - first < 12 || second == text_.size() || text_[second] != '.') return false;
    const std::size_t end = run_end(second + 1, URL);
    return end - second > 20 && take_out(at_, end);
  }

  /// From the line that begins a private key to the one that ends it, or to the end of a cut text.
  bool key_block() {
    constexpr std::string_view BEGIN = "-----BEGIN ";
    if (text_[at_] != '-' || !text_.substr(at_).starts_with(BEGIN)) return false;
    const std::size_t line = std::min(text_.find("-----", at_ + BEGIN.size()), text_.size());
    if (line - at_ > 60 || text_.substr(at_, line - at_).find("PRIVATE KEY") == std::string_view::npos)
      return false;
    const std::size_t begin = std::min(line + 5, text_.size());
    const std::size_t end = std::min(text_.find("-----END ", begin), text_.size());
    return end - begin > 20 && take_out(begin, end);
  }

  /// `scheme://name:password@host`.
  bool url_password() {
    if (text_[at_] != ':' || !text_.substr(at_).starts_with("://")) return false;
    const std::size_t name = at_ + 3;
    const std::size_t colon = run_end(name, URL | DOT);
    if (colon == name || colon >= text_.size() || text_[colon] != ':') return false;
    std::size_t end = colon + 1;
    while (end < text_.size() && end - colon < MAX_NAME && text_[end] > ' ' && text_[end] != '@' &&
           std::string_view("/\"'{}<>$%*`").find(text_[end]) == std::string_view::npos)
      ++end;
    const bool is_password =
        end < text_.size() && text_[end] == '@' && end - colon > 6 &&
        std::any_of(text_.begin() + static_cast<std::ptrdiff_t>(colon),
                    text_.begin() + static_cast<std::ptrdiff_t>(end), [](char c) { return holds(DIGIT, c); });
    return is_password && take_out(colon + 1, end);
  }

  /// A quoted literal that is assigned to a name which says that it is a secret.
  bool literal() {
    const char quote = text_[at_];
    if ((quote != '"' && quote != '\'' && quote != '`') || !names_secret()) return false;
    const std::size_t end = run_end(at_ + 1, URL | DOT | BASE64);
    const bool closed = end < text_.size() && text_[end] == quote;
    return closed && looks_random(text_.substr(at_ + 1, end - at_ - 1)) && take_out(at_ + 1, end);
  }

  /// Whether what stands before the quote is such a name and an operator that assigns.
  bool names_secret() const {
    std::size_t end = at_;
    const auto back = [&](std::string_view characters) {
      const std::size_t from = end;
      while (end > 0 && characters.find(text_[end - 1]) != std::string_view::npos) --end;
      return from - end;
    };
    back(" \t");
    if (back("=:>") == 0) return false;
    back(" \t\"'");
    std::size_t begin = end;
    while (begin > 0 && end - begin < MAX_NAME && holds(URL, text_[begin - 1])) --begin;
    std::string name(text_.substr(begin, end - begin));
    std::transform(name.begin(), name.end(), name.begin(), lower);
    return std::any_of(SECRET_NAMES.begin(), SECRET_NAMES.end(),
                       [&](std::string_view word) { return name.find(word) != std::string::npos; });
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t kept_ = 0;  // what lies before it is in the result
  Redacted result_;
};

}  // namespace

Redacted redact(std::string_view text) {
  return Redactor(text).run();
}

}  // namespace tarnwick::secrets
