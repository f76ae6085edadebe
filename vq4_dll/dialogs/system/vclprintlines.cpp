#include "dialogs/system/vclprintlines.h"

#include <QStringList>
#include <algorithm>

namespace {

// A word with the blanks before it: the blanks go when the word begins a continuation line.
struct Piece {
    QString blanks;
    QString word;
};

// Words and their blanks; a word breaks after an inner hyphen as well.
std::vector<Piece> Pieces(const QString& text) {
    std::vector<Piece> pieces;
    qsizetype at = 0;
    while (at < text.size()) {
        Piece p;
        while (at < text.size() && text[at].isSpace()) p.blanks += text[at++];
        while (at < text.size() && !text[at].isSpace()) {
            p.word += text[at++];
            const bool innerHyphen = p.word.size() > 1 && p.word.back() == '-' &&
                                     at < text.size() && text[at].isLetter();
            if (innerHyphen) break;
        }
        // Blanks at the end of the text are not printed.
        if (p.word.isEmpty()) break;
        pieces.push_back(p);
    }
    return pieces;
}

// Where a group opened by the piece at `first` closes: the index of the closing piece, or
// `first` when the piece opens no group or the group does not close.
size_t GroupEnd(const std::vector<Piece>& pieces, size_t first) {
    const QString& word = pieces[first].word;
    if (word.isEmpty() || (word[0] != '[' && word[0] != '(')) return first;
    const QChar open = word[0];
    const QChar close = open == '[' ? ']' : ')';
    int depth = 0;
    for (size_t i = first; i < pieces.size(); ++i) {
        for (QChar c : pieces[i].word) {
            if (c == open) ++depth;
            if (c == close && --depth == 0) return i;
        }
    }
    return first;
}

// Where a number and the unit after it end: the index of the unit's piece, or `first` when the
// piece is no number or no unit follows it after a single blank.
size_t UnitEnd(const std::vector<Piece>& pieces, size_t first) {
    // Never destroyed: a thread or a done call at exit may still use it (foundation/msc_exit.h).
    static const QStringList& units =
        *new QStringList{"mm",  "cm",   "m", "km", "ms", "s",  "min", "h",    "\u00b0",
                         "m/s", "mm/s", "%", "ps", "ns", "Hz", "kHz", "Baud", "baud"};
    const QString& number = pieces[first].word;
    if (first + 1 >= pieces.size() || number.isEmpty() || !number.back().isDigit()) return first;
    const Piece& next = pieces[first + 1];
    if (next.blanks != QStringLiteral(" ")) return first;
    QString unit = next.word;
    while (!unit.isEmpty() && QStringLiteral(")],.;:").contains(unit.back())) unit.chop(1);
    return units.contains(unit) ? first + 1 : first;
}

class Lines {
  public:
    Lines(int width, const std::function<int(const QString&)>& measure, const QString& indent)
        : width_(width), measure_(measure) {
        // An indent that leaves no room for the text is left out.
        if (Fits(indent + QLatin1Char('M'))) lead_ = indent;
    }

    // Words (with the blanks before them) as one unit, on this line or on the next one;
    // false when they fit on no line.
    bool Place(const QString& blanks, const QString& words) {
        if (Fits(line_ + Before(blanks) + words)) {
            line_ += Before(blanks) + words;
            empty_ = false;
            return true;
        }
        if (empty_ || !Fits(lead_ + words)) return false;
        Next();
        line_ += words;
        empty_ = false;
        return true;
    }

    // A word longer than a whole line: pieces that fill the lines, each ending with a hyphen,
    // the first on this line when some of it fits there.
    void Split(const QString& blanks, QString rest) {
        line_ += Before(blanks);
        while (!Fits(line_ + rest)) {
            qsizetype n = 0;
            while (n + 1 < rest.size() && Fits(line_ + rest.left(n + 1) + '-')) ++n;
            if (n == 0 && !empty_) {
                Next();
                continue;
            }
            n = std::max<qsizetype>(n, 1);
            line_ += rest.left(n) + '-';
            rest.remove(0, n);
            Next();
        }
        line_ += rest;
        empty_ = false;
    }

    bool FitsAlone(const QString& blanks, const QString& words) const {
        return Fits(lead_ + words) || (lines_.empty() && empty_ && Fits(line_ + blanks + words));
    }

    std::vector<QString> Done() {
        if (!empty_ || lines_.empty()) lines_.push_back(line_);
        return std::move(lines_);
    }

  private:
    bool Fits(const QString& s) const { return measure_(s) <= width_; }
    // The blanks before a word: dropped at the start of a continuation line.
    QString Before(const QString& blanks) const {
        return empty_ && !lines_.empty() ? QString() : blanks;
    }
    void Next() {
        lines_.push_back(line_);
        line_ = lead_;
        empty_ = true;
    }

    int width_;
    const std::function<int(const QString&)>& measure_;
    QString lead_;
    QString line_;
    bool empty_ = true;  // nothing on the line yet but its indent
    std::vector<QString> lines_;
};

}  // namespace

std::vector<QString> vclPrintLines(const QString& text, int width,
                                   const std::function<int(const QString&)>& measure,
                                   const QString& indent) {
    Lines lines(width, measure, indent);
    const std::vector<Piece> pieces = Pieces(text);
    for (size_t i = 0; i < pieces.size(); ++i) {
        // A bracketed group, or a number with its unit, moves to the next line whole.
        size_t end = GroupEnd(pieces, i);
        if (end == i) end = UnitEnd(pieces, i);
        if (end > i) {
            QString group = pieces[i].word;
            for (size_t k = i + 1; k <= end; ++k) group += pieces[k].blanks + pieces[k].word;
            if (lines.FitsAlone(pieces[i].blanks, group) && lines.Place(pieces[i].blanks, group)) {
                i = end;
                continue;
            }
        }
        if (!lines.Place(pieces[i].blanks, pieces[i].word))
            lines.Split(pieces[i].blanks, pieces[i].word);
    }
    return lines.Done();
}
