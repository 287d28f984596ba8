#include "runner/message.h"

namespace runner {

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

std::vector<std::string_view> Message::pieces() const {
  std::vector<std::string_view> views;
  views.reserve(pieces_.size());
  for (const auto& piece : pieces_) {
    std::visit([&](const auto& text) { views.emplace_back(text); }, piece);
  }
  return views;
}

std::string Message::str() const {
  std::string text;
  for (std::string_view piece : pieces()) text += piece;
  return text;
}

}  // namespace runner
