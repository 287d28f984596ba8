/*
 * Builds a message as an ordered list of owned strings, text views and pointers to handed bytes,
 * then flattens it into views, from which the whole string is also joined.
 */
#include "runner/message.h"

namespace runner {
namespace {

// Ends are exclusive: bytes [0, 5) and [5, 9) only touch, and an empty text overlaps nothing.
bool overlap(std::string_view a, std::string_view b) {
  return !a.empty() && !b.empty() && a.data() < b.data() + b.size() &&
         b.data() < a.data() + a.size();
}

}  // namespace

Message&& Message::add(std::string text) && {
  if (auto* last = pieces_.empty() ? nullptr : std::get_if<std::string>(&pieces_.back())) {
    *last += text;
  } else {
    pieces_.emplace_back(std::move(text));
  }
  return std::move(*this);
}

Message&& Message::add(Shown text) && {
  pieces_.emplace_back(text.text);
  return std::move(*this);
}

Message&& Message::add(Handed bytes) && {
  pieces_.emplace_back(bytes.bytes);
  return std::move(*this);
}

// The views point into pieces_ and the referred texts, so they hold only while this message lives
// unchanged.
std::vector<TextPiece> Message::pieces() const {
  std::vector<TextPiece> views;
  views.reserve(pieces_.size());
  for (const auto& piece : pieces_) {
    if (const auto* text = std::get_if<std::string>(&piece)) {
      views.push_back({*text});
    } else if (const auto* view = std::get_if<std::string_view>(&piece)) {
      views.push_back({*view});
    } else {
      platform::Bytes* bytes = std::get<platform::Bytes*>(piece);
      views.push_back({bytes->view(), bytes});
    }
  }
  // Compares texts, not marks, so bytes handed twice lose the mark on both pieces.
  for (TextPiece& piece : views) {
    if (!piece.handed) continue;
    for (const TextPiece& other : views) {
      if (&other != &piece && overlap(other.text, piece.text)) piece.handed = nullptr;
    }
  }
  return views;
}

std::string Message::str() const {
  std::string text;
  for (const TextPiece& piece : pieces()) text += piece.text;
  return text;
}

}  // namespace runner
