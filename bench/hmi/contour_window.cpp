#include "contour_window.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The scanner's slots: 529 beams 0.36 degrees apart from -5.04 degrees, counted clockwise on
// the graph (x to the right, y ahead).
constexpr int kSlots = 529;
constexpr double kFirstAngle = -5.04;
constexpr double kAngleStep = 0.36;
// The measure sheet's live line: 4 pixels wide, yellow, red where the scanner marks.
constexpr double kLineWidth = 4.0;
constexpr QRgb kRunColour = 0xFFFF00;
constexpr QRgb kMarkedColour = 0xFF0000;
// A segment's pixels lie within half the line of it, and a pixel whose centre does within one
// more; one more again for safety.
constexpr double kReach = kLineWidth / 2.0 + 2.0;
constexpr int kTile = 32;

// One frame's contour from its first to its last measured slot, in metres.
struct Contour {
    int first = 0;
    std::vector<double> x, y;
    std::vector<uint8_t> marked;
};

// Frames of the line: 00 00 id ... checksum 00 00 00, where a 0xFF follows two zero data bytes.
class Framer {
  public:
    // Calls take(body, size) with the bytes from the id to the checksum, stuffing included.
    template <typename Take>
    void feed(const uint8_t* bytes, size_t n, Take&& take) {
        for (size_t i = 0; i < n; ++i) {
            const uint8_t b = bytes[i];
            switch (state_) {
                case 0:
                case 1:
                    state_ = b == 0 ? state_ + 1 : 0;
                    break;
                case 2:
                    if (b == 0 || b == 0xFF) {
                        state_ = 0;
                        break;
                    }
                    body_.clear();
                    body_.push_back(b);
                    state_ = 3;
                    break;
                case 3:
                    if (b == 0)
                        state_ = 4;
                    else
                        push(b);
                    break;
                case 4:
                    if (b == 0) {
                        state_ = 5;
                    } else {
                        push(0);
                        push(b);
                        state_ = 3;
                    }
                    break;
                case 5:
                    if (b == 0) {
                        take(body_.data(), body_.size());
                        state_ = 0;
                    } else if (b == 0xFF) {
                        push(0);
                        push(0);
                        push(0xFF);
                        state_ = 3;
                    } else {
                        state_ = 0;
                    }
                    break;
            }
        }
    }

  private:
    void push(uint8_t b) {
        if (body_.size() < 4096) body_.push_back(b);
    }
    int state_ = 0;
    std::vector<uint8_t> body_;
};

// Distances of a measurement frame (0x20 bytes, 0x21 words, 0x23 words after a header of
// eight bytes) into a contour: the gaps between measured slots are the crossings of their beams
// with the straight line between those slots. False for any other or a broken frame.
class Decoder {
  public:
    Decoder() {
        for (int i = 0; i < kSlots; ++i) {
            const double a = (kFirstAngle + i * kAngleStep) * 3.14159265358979323846 / 180.0;
            cos_[size_t(i)] = -std::cos(a);
            sin_[size_t(i)] = std::sin(a);
        }
    }

    bool decode(const uint8_t* body, size_t size, Contour& out) {
        if (size < 3) return false;
        const uint8_t id = body[0], flags = body[1];
        const int width = id == 0x20 ? 1 : (id == 0x21 || id == 0x23) ? 2 : 0;
        const int code = flags & 3;
        if (width == 0 || code == 0) return false;
        const size_t header = 2 + (code >= 2) + (code == 3) + ((flags & 0x20) ? 8 : 0);
        if (size < header + 1) return false;
        uint8_t sum = 0;
        for (size_t i = 0; i + 1 < size; ++i) sum ^= body[i];
        if ((sum == 0 ? 0xFF : sum) != body[size - 1]) return false;
        data_.clear();
        unsigned shift = 1;
        for (size_t i = header; i + 1 < size; ++i) {
            if ((shift & 0xFFFF) == 0)
                shift = 1;
            else
                data_.push_back(body[i]);
            shift = (shift << 8) | body[i];
        }
        // 0x23: eight bytes of header first, and the motion block at the end unless flagged.
        size_t from = 0, to = data_.size();
        if (id == 0x23) {
            if (to < 8) return false;
            from = 8;
            if ((data_[1] & 0x80) == 0) to = to >= 18 ? to - 18 : 0;
        }
        if (to < from + 5 + size_t(width)) return false;
        const uint8_t* d = data_.data() + from;
        const int step = d[0];
        const int first = ((d[1] << 8) | d[2]) - 1;
        const int last = ((d[3] << 8) | d[4]) - 1;
        const size_t n = (to - from - 5) / size_t(width);
        if (step == 0 || first < 0 || last >= kSlots || first > last) return false;
        // Every value's slot within the frame's range.
        if (n > 1 && first + int(n - 2) * step > last) return false;

        // The measured slots, then the beams between them crossed with the line joining them.
        const int count = last - first + 1;
        out.first = first;
        out.x.assign(size_t(count), 0.0);
        out.y.assign(size_t(count), 0.0);
        out.marked.assign(size_t(count), 0);
        int previous = -1;
        for (size_t k = 0; k < n; ++k) {
            const uint8_t* v = d + 5 + k * size_t(width);
            const unsigned raw = width == 1 ? v[0] : (unsigned(v[0]) << 8) | v[1];
            const int slot = k + 1 == n ? last : first + int(k) * step;
            const double r = (raw & ~1u) * 0.001;
            const size_t at = size_t(slot - first);
            out.x[at] = r * cos_[size_t(slot)];
            out.y[at] = r * sin_[size_t(slot)];
            out.marked[at] = raw & 1u;
            if (previous >= 0 && slot > previous + 1) {
                const size_t p = size_t(previous - first);
                const double px = out.x[p], py = out.y[p];
                const double dx = out.x[at] - px, dy = out.y[at] - py;
                const double cross = px * out.y[at] - py * out.x[at];
                for (int s = previous + 1; s < slot; ++s) {
                    const double dn = cos_[size_t(s)] * dy - sin_[size_t(s)] * dx;
                    // The distance of the crossing from the scanner, on the beam.
                    const double t = std::fabs(dn) > 1e-12 ? std::fabs(cross / dn) : 0.0;
                    out.x[size_t(s - first)] = t * cos_[size_t(s)];
                    out.y[size_t(s - first)] = t * sin_[size_t(s)];
                    out.marked[size_t(s - first)] = out.marked[p];
                }
            }
            previous = slot;
        }
        return true;
    }

  private:
    std::array<double, kSlots> cos_{}, sin_{};
    std::vector<uint8_t> data_;
};

// The tiles of the window that a box of pixels reaches within a clip rectangle.
struct Tiles {
    int columns = 0, rows = 0;
    double left = 0, top = 0, right = 0, bottom = 0;  // the clip
    // False when the box reaches no tile within the clip.
    bool span(double x0, double x1, double y0, double y1, int& c0, int& c1, int& r0,
              int& r1) const {
        const double l = std::max(x0, left), r = std::min(x1, right);
        const double t = std::max(y0, top), b = std::min(y1, bottom);
        if (!(l < r && t < b)) return false;
        c0 = std::min(int(l) / kTile, columns - 1);
        c1 = std::min(int(r) / kTile, columns - 1);
        r0 = std::min(int(t) / kTile, rows - 1);
        r1 = std::min(int(b) / kTile, rows - 1);
        return true;
    }
    bool span(QPointF a, QPointF b, int& c0, int& c1, int& r0, int& r1) const {
        return span(std::min(a.x(), b.x()) - kReach, std::max(a.x(), b.x()) + kReach,
                    std::min(a.y(), b.y()) - kReach, std::max(a.y(), b.y()) + kReach, c0, c1, r0,
                    r1);
    }
};

class ContourWindow : public QWidget {
  public:
    ContourWindow(const ContourView& view, const QImage& picture)
        : picture_(picture.convertToFormat(QImage::Format_RGB32)),
          area_(view.areaLeft, view.areaTop, view.areaWidth, view.areaHeight) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(view.width, view.height);
        // The graph's mapping: the ends of the ranges on the first and the last pixel of the area.
        const double w = view.areaWidth - 1, h = view.areaHeight - 1;
        kx_ = w / (view.xMax - view.xMin);
        ax_ = view.areaLeft - view.xMin * kx_;
        ky_ = -h / (view.yMax - view.yMin);
        ay_ = view.areaTop - view.yMax * ky_;
        signatureTiles_.columns = paintTiles_.columns = (view.width + kTile - 1) / kTile;
        signatureTiles_.rows = paintTiles_.rows = (view.height + kTile - 1) / kTile;
        // Signatures count what is drawn inside the area, repaints what reaches the window.
        const QRectF within = QRectF(area_).adjusted(-1, -1, 1, 1);
        signatureTiles_.left = within.left();
        signatureTiles_.right = within.right();
        signatureTiles_.top = within.top();
        signatureTiles_.bottom = within.bottom();
        paintTiles_.right = view.width;
        paintTiles_.bottom = view.height;
        shownTiles_.assign(size_t(paintTiles_.columns * paintTiles_.rows), 0);
    }

    // On the reading thread: the newest contour wins the slot; the GUI thread is woken once.
    void offer(Contour& contour) {
        decoded_.fetch_add(1);
        bool wake = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            std::swap(slot_, contour);
            wake = !full_;
            full_ = true;
        }
        if (wake) QMetaObject::invokeMethod(this, [this] { showNewest(); }, Qt::QueuedConnection);
    }
    unsigned framesPainted() const { return painted_; }
    unsigned framesDecoded() const { return decoded_.load(); }
    unsigned framesShown() const { return shownCount_.load(); }

  protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        ++painted_;
        // Each rectangle copied under a clip of its own, in strips of a few dozen rows: the
        // raster engine then copies rows (under a clip of many rectangles it blends them span
        // by span) and keeps the copy on this thread (a larger one goes to its worker threads).
        const QRegion region = event->region();
        for (const QRect& r : region)
            for (int top = r.top(); top <= r.bottom(); top += 64) {
                const QRect strip(r.left(), top, r.width(), std::min(64, r.bottom() - top + 1));
                p.setClipRect(strip);
                p.drawImage(strip, picture_, strip);
            }
        p.setClipRegion(region);
        p.setClipRect(area_, Qt::IntersectClip);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        // Of each run only the segments that reach a repainted tile, in pieces of neighbours.
        mask_.assign(shownTiles_.size(), 0);
        int c0, c1, r0, r1;
        for (const QRect& r : region)
            if (paintTiles_.span(r.left(), r.right(), r.top(), r.bottom(), c0, c1, r0, r1))
                for (int row = r0; row <= r1; ++row)
                    std::fill_n(mask_.begin() + row * paintTiles_.columns + c0, c1 - c0 + 1, 1);
        const auto reaches = [&](size_t k) {
            if (!paintTiles_.span(points_[k], points_[k + 1], c0, c1, r0, r1)) return false;
            for (int row = r0; row <= r1; ++row)
                for (int col = c0; col <= c1; ++col)
                    if (mask_[size_t(row * paintTiles_.columns + col)] != 0) return true;
            return false;
        };
        for (const Run& run : runs_) {
            p.setBrush(QColor::fromRgb(run.colour));
            size_t k = run.from;
            while (k < run.to) {
                if (!reaches(k)) {
                    ++k;
                    continue;
                }
                size_t last = k;
                while (last + 1 < run.to && reaches(last + 1)) ++last;
                fillLine(p, k, last + 1);
                k = last + 1;
            }
        }
    }

  private:
    // Points from..to of a run of one colour (neighbouring runs share their boundary point).
    struct Run {
        size_t from, to;
        QRgb colour;
    };

    // The line through points from..to: flat ends, bevelled turns, as the outline of its segments
    // and their bevels filled with the non-zero rule. The outline runs forward along the left
    // edge and back along the right one; on the inner side of a turn it passes through the
    // vertex. Repeated points have no direction and are passed over.
    void fillLine(QPainter& p, size_t from, size_t to) {
        left_.clear();
        right_.clear();
        const double half = kLineWidth / 2.0;
        QPointF before;
        bool started = false;
        size_t at = from;
        for (size_t k = from + 1; k <= to; ++k) {
            const QPointF d = points_[k] - points_[at];
            const double length = std::hypot(d.x(), d.y());
            if (!(length > 0.0)) continue;
            const QPointF normal(-d.y() / length * half, d.x() / length * half);
            const QPointF& v = points_[at];
            if (!started) {
                left_.push_back(v + normal);
                right_.push_back(v - normal);
                started = true;
            } else if (before.x() * normal.y() - before.y() * normal.x() > 0.0) {
                left_.push_back(v);
                left_.push_back(v + normal);
                right_.push_back(v - normal);
            } else {
                left_.push_back(v + normal);
                right_.push_back(v);
                right_.push_back(v - normal);
            }
            left_.push_back(points_[k] + normal);
            right_.push_back(points_[k] - normal);
            before = normal;
            at = k;
        }
        left_.insert(left_.end(), right_.rbegin(), right_.rend());
        if (left_.size() >= 3) p.drawPolygon(left_.data(), int(left_.size()), Qt::WindingFill);
    }

    static uint64_t mix(uint64_t h, uint64_t v) {
        h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        return h;
    }

    // The newest contour onto the screen: its points in pixels, its runs, and the tiles whose
    // segments changed repainted.
    void showNewest() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            std::swap(contour_, slot_);
            full_ = false;
        }
        shownCount_.fetch_add(1);
        const size_t n = contour_.x.size();
        points_.resize(n);
        for (size_t i = 0; i < n; ++i)
            points_[i] = QPointF(ax_ + contour_.x[i] * kx_, ay_ + contour_.y[i] * ky_);
        // A run ends at the first point of another mark, which starts the next run.
        runs_.clear();
        const auto colour = [this](size_t i) {
            return contour_.marked[i] != 0 ? kMarkedColour : kRunColour;
        };
        size_t from = 0;
        for (size_t i = 1; i < n; ++i)
            if (contour_.marked[i] != contour_.marked[from]) {
                runs_.push_back({from, i, colour(from)});
                from = i;
            }
        if (n > 0) runs_.push_back({from, n - 1, colour(from)});

        // A tile's signature stands for the segments drawn into it, in the order they are drawn.
        next_.assign(shownTiles_.size(), 0);
        int c0, c1, r0, r1;
        for (const Run& run : runs_)
            for (size_t k = run.from; k < run.to; ++k) {
                const QPointF a = points_[k], b = points_[k + 1];
                const uint64_t h =
                    mix(mix(mix(mix(run.colour, std::bit_cast<uint64_t>(a.x())),
                                std::bit_cast<uint64_t>(a.y())),
                            std::bit_cast<uint64_t>(b.x())),
                        std::bit_cast<uint64_t>(b.y()));
                // A long segment in pieces of about a tile: it reaches the tiles along it, not
                // all those of its bounds.
                const QPointF d = b - a;
                const int pieces =
                    std::clamp(int(std::ceil(std::max(std::fabs(d.x()), std::fabs(d.y())) / kTile)),
                               1, 4096);
                for (int j = 0; j < pieces; ++j) {
                    const QPointF from = pieces == 1 ? a : a + d * (double(j) / pieces);
                    const QPointF to = pieces == 1 ? b : a + d * (double(j + 1) / pieces);
                    if (!signatureTiles_.span(from, to, c0, c1, r0, r1)) continue;
                    for (int row = r0; row <= r1; ++row)
                        for (int col = c0; col <= c1; ++col) {
                            uint64_t& s = next_[size_t(row * signatureTiles_.columns + col)];
                            s = mix(s, h) | 1;
                        }
                }
            }
        // The changed tiles, a row's neighbours in one rectangle.
        changed_.clear();
        const int columns = paintTiles_.columns;
        for (int row = 0; row < paintTiles_.rows; ++row) {
            int from = -1;
            for (int col = 0; col <= columns; ++col) {
                const size_t k = size_t(row * columns + col);
                const bool differs = col < columns && next_[k] != shownTiles_[k];
                if (differs && from < 0) from = col;
                if (!differs && from >= 0) {
                    changed_.emplace_back(from * kTile, row * kTile, (col - from) * kTile, kTile);
                    from = -1;
                }
            }
        }
        std::swap(shownTiles_, next_);
        if (changed_.empty()) return;
        QRegion region;
        region.setRects(changed_.data(), int(changed_.size()));
        update(region);
    }

    QImage picture_;
    QRect area_;
    double kx_ = 1, ax_ = 0, ky_ = -1, ay_ = 0;
    Tiles signatureTiles_, paintTiles_;
    std::vector<uint64_t> shownTiles_, next_;
    std::vector<uint8_t> mask_;
    std::vector<QRect> changed_;
    std::vector<QPointF> points_, left_, right_;
    std::vector<Run> runs_;
    Contour contour_;
    std::mutex mutex_;
    Contour slot_;
    bool full_ = false;
    unsigned painted_ = 0;
    std::atomic<unsigned> decoded_{0};
    std::atomic<unsigned> shownCount_{0};
};

// Reads the line until it hangs up or fails, handing each measurement's contour to the window.
void readLine(int fd, ContourWindow* window) {
    Framer framer;
    Decoder decoder;
    Contour contour;
    std::array<uint8_t, 4096> buffer{};
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, -1);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        // A line that hangs up or fails ends the reading: no frames, which the bench sees.
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) break;
        if (n < 0) continue;
        framer.feed(buffer.data(), size_t(n), [&](const uint8_t* body, size_t size) {
            if (decoder.decode(body, size, contour)) window->offer(contour);
        });
    }
}

}  // namespace

bool saveContourView(const std::string& prefix, const ContourView& v, const QImage& picture) {
    std::ofstream out(prefix + ".txt");
    char line[512];
    std::snprintf(line, sizeof line, "%d %d %d %d %d %d %a %a %a %a\n", v.width, v.height,
                  v.areaLeft, v.areaTop, v.areaWidth, v.areaHeight, v.xMin, v.xMax, v.yMin, v.yMax);
    out << line;
    out.close();
    return out.good() && picture.save(QString::fromStdString(prefix + ".png"), "PNG");
}

bool loadContourView(const std::string& prefix, ContourView& v, QImage& picture) {
    std::ifstream in(prefix + ".txt");
    std::string line;
    if (!std::getline(in, line)) return false;
    if (std::sscanf(line.c_str(), "%d %d %d %d %d %d %la %la %la %la", &v.width, &v.height,
                    &v.areaLeft, &v.areaTop, &v.areaWidth, &v.areaHeight, &v.xMin, &v.xMax,
                    &v.yMin, &v.yMax) != 10)
        return false;
    picture = QImage(QString::fromStdString(prefix + ".png"));
    return !picture.isNull() && picture.size() == QSize(v.width, v.height) && v.areaWidth > 1 &&
           v.areaHeight > 1 && v.xMax > v.xMin && v.yMax > v.yMin;
}

std::unique_ptr<QWidget> makeContourWindow(const std::string& line, const std::string& prefix) {
    ContourView view;
    QImage picture;
    if (!loadContourView(prefix, view, picture)) return nullptr;
    const int fd = ::open(line.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) return nullptr;
    // Raw bytes, as the program sets its port.
    termios t{};
    if (::tcgetattr(fd, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(fd, TCSANOW, &t);
    }
    auto window = std::make_unique<ContourWindow>(view, picture);
    std::thread(readLine, fd, window.get()).detach();
    return window;
}

unsigned contourWindowFramesDecoded(const QWidget& window) {
    return static_cast<const ContourWindow&>(window).framesDecoded();
}

unsigned contourWindowFramesShown(const QWidget& window) {
    return static_cast<const ContourWindow&>(window).framesShown();
}

int contourWindowMain(int argc, char** argv) {
    QApplication app(argc, argv);
    std::unique_ptr<QWidget> window = makeContourWindow(argv[2], argv[3]);
    if (!window) {
        std::fprintf(stderr, "contour window: cannot read the view %s or open the line %s\n",
                     argv[3], argv[2]);
        return 1;
    }
    // Beside the program's window where the screen has room, so that neither covers the other.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(std::max(0, screen->geometry().width() - window->width()), 0);
    window->show();
    const auto& shown = static_cast<const ContourWindow&>(*window);
    // Every 2 s what the window painted, in the words the bench reads from the program's log.
    QTimer report;
    QObject::connect(&report, &QTimer::timeout, [&shown, &window] {
        const double now =
            std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
        std::printf("frames %u static 0 at %.3f\n", shown.framesPainted(), now);
        std::fflush(stdout);
        // For a look at what it draws: VQ4_CONTOUR_WINDOW_PICTURE names a PNG for the window.
        if (const char* picture = std::getenv("VQ4_CONTOUR_WINDOW_PICTURE"))
            window->grab().save(QString::fromLocal8Bit(picture));
    });
    report.start(2000);
    return app.exec();
}
