#include "contour_window.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The scanner's slots: 529 beams 0.36 degrees apart from -5.04 degrees, counted clockwise on
// the graph (x to the right, y ahead).
constexpr int kSlots = 529;
constexpr double kFirstAngle = -5.04;
constexpr double kAngleStep = 0.36;
// The measure sheet's live line and its tiles.
constexpr int kLineWidth = 4;
constexpr int kTile = 32;
constexpr QRgb kRunColour = 0xFFFF00;
constexpr QRgb kMarkedColour = 0xFF0000;
// The graph's ranges in metres (the demo scanner's whole room) and the room its axes take.
constexpr double kXMin = -4.5, kXMax = 4.5, kYMin = -0.5, kYMax = 6.5;
constexpr int kLeftRoom = 60, kBottomRoom = 30, kEdge = 10;

// One frame's contour from its first to its last measured slot, in metres.
struct Contour {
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

// Distances of a measurement frame (0x20 bytes, 0x21 words) into a contour, the gaps between
// measured slots on the straight line between them. False for any other or a broken frame.
class Decoder {
  public:
    Decoder() {
        for (int i = 0; i < kSlots; ++i) {
            const double a = (kFirstAngle + i * kAngleStep) * 3.14159265358979323846 / 180.0;
            cos_[i] = -std::cos(a);
            sin_[i] = std::sin(a);
        }
    }

    bool decode(const uint8_t* body, size_t size, Contour& out) {
        if (size < 3) return false;
        const uint8_t id = body[0], flags = body[1];
        const int width = id == 0x21 ? 2 : id == 0x20 ? 1 : 0;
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
        if (data_.size() < 5 + static_cast<size_t>(width)) return false;
        const int step = data_[0];
        const int first = ((data_[1] << 8) | data_[2]) - 1;
        const int last = ((data_[3] << 8) | data_[4]) - 1;
        const size_t n = (data_.size() - 5) / width;
        if (step == 0 || first < 0 || last >= kSlots || first > last) return false;
        if (first + static_cast<int>(n - 1) * step > last + step) return false;

        // The measured slots, then the beams between them crossed with the line joining them.
        const int count = last - first + 1;
        out.x.assign(count, 0.0);
        out.y.assign(count, 0.0);
        out.marked.assign(count, 0);
        int previous = -1;
        for (size_t k = 0; k < n; ++k) {
            const uint8_t* v = data_.data() + 5 + k * width;
            const unsigned raw = width == 1 ? v[0] : (v[0] << 8) | v[1];
            const int slot = k + 1 == n ? last : first + static_cast<int>(k) * step;
            const double r = (raw & ~1u) * 0.001;
            const int at = slot - first;
            out.x[at] = r * cos_[slot];
            out.y[at] = r * sin_[slot];
            out.marked[at] = raw & 1u;
            if (previous >= 0 && slot > previous + 1) {
                const int p = previous - first;
                const double px = out.x[p], py = out.y[p];
                const double dx = out.x[at] - px, dy = out.y[at] - py;
                const double cross = px * out.y[at] - py * out.x[at];
                for (int s = previous + 1; s < slot; ++s) {
                    const double d = cos_[s] * dy - sin_[s] * dx;
                    const double t = std::fabs(d) > 1e-12 ? cross / d : 0.0;
                    out.x[s - first] = t * cos_[s];
                    out.y[s - first] = t * sin_[s];
                    out.marked[s - first] = out.marked[p];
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

class ContourWindow : public QWidget {
  public:
    ContourWindow() {
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(1250, 580);
        picture_ = QImage(size(), QImage::Format_RGB32);
        picture_.fill(Qt::black);
        QPainter p(&picture_);
        p.setPen(Qt::darkGray);
        for (double x = kXMin; x <= kXMax; x += 0.5) p.drawLine(toPixel(x, kYMin), toPixel(x, kYMax));
        for (double y = kYMin; y <= kYMax; y += 0.5) p.drawLine(toPixel(kXMin, y), toPixel(kXMax, y));
        p.drawRect(area());
        columns_ = (width() + kTile - 1) / kTile;
        rows_ = (height() + kTile - 1) / kTile;
        signatures_.assign(columns_ * rows_, 0);
    }

    // On the reading thread: the newest contour wins the slot; the GUI thread is woken once.
    void offer(Contour& contour) {
        bool wake = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            std::swap(slot_, contour);
            wake = !full_;
            full_ = true;
        }
        if (wake) QMetaObject::invokeMethod(this, [this] { showNewest(); }, Qt::QueuedConnection);
    }
    unsigned framesPainted() const { return frames_; }

  protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        ++frames_;
        for (const QRect& r : event->region()) {
            p.setClipRect(r);
            p.drawImage(r, picture_, r);
        }
        p.setClipRegion(event->region());
        p.setRenderHint(QPainter::Antialiasing, false);
        size_t first = 0;
        for (size_t i = 1; i <= points_.size(); ++i) {
            if (i < points_.size() && colours_[i] == colours_[first]) continue;
            // Adjacent runs share their boundary point, so the line has no gap.
            const size_t end = std::min(i + 1, points_.size());
            p.setPen(QPen(QColor::fromRgb(colours_[first]), kLineWidth));
            p.drawPolyline(points_.data() + first, static_cast<int>(end - first));
            first = i;
        }
    }

  private:
    QRect area() const {
        return rect().adjusted(kLeftRoom, kEdge, -kEdge, -kBottomRoom);
    }
    QPointF toPixel(double x, double y) const {
        const QRect a = area();
        return {a.left() + (x - kXMin) / (kXMax - kXMin) * a.width(),
                a.bottom() - (y - kYMin) / (kYMax - kYMin) * a.height()};
    }

    // The newest contour onto the screen: its points in pixels, the tiles whose segments
    // changed repainted.
    void showNewest() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            std::swap(shown_, slot_);
            full_ = false;
        }
        const size_t n = shown_.x.size();
        points_.resize(n);
        colours_.resize(n);
        for (size_t i = 0; i < n; ++i) {
            points_[i] = toPixel(shown_.x[i], shown_.y[i]);
            colours_[i] = shown_.marked[i] ? kMarkedColour : kRunColour;
        }
        next_.assign(signatures_.size(), 0);
        const double reach = kLineWidth / 2.0 + 1.0;
        for (size_t i = 0; i + 1 < n; ++i) {
            const QPointF a = points_[i], b = points_[i + 1];
            const uint64_t h = mix(mix(mix(mix(colours_[i], std::llround(a.x() * 64)),
                                           std::llround(a.y() * 64)),
                                       std::llround(b.x() * 64)),
                                   std::llround(b.y() * 64));
            const int c0 = std::max(0, int(std::floor((std::min(a.x(), b.x()) - reach) / kTile)));
            const int c1 = std::min(columns_ - 1,
                                    int(std::floor((std::max(a.x(), b.x()) + reach) / kTile)));
            const int r0 = std::max(0, int(std::floor((std::min(a.y(), b.y()) - reach) / kTile)));
            const int r1 =
                std::min(rows_ - 1, int(std::floor((std::max(a.y(), b.y()) + reach) / kTile)));
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c) {
                    uint64_t& s = next_[r * columns_ + c];
                    s = mix(s, h) | 1;
                }
        }
        // Changed tiles, a row's neighbours in one rectangle.
        QRegion changed;
        for (int r = 0; r < rows_; ++r) {
            int from = -1;
            for (int c = 0; c <= columns_; ++c) {
                const bool differs =
                    c < columns_ && next_[r * columns_ + c] != signatures_[r * columns_ + c];
                if (differs && from < 0) from = c;
                if (!differs && from >= 0) {
                    changed += QRect(from * kTile, r * kTile, (c - from) * kTile, kTile);
                    from = -1;
                }
            }
        }
        std::swap(signatures_, next_);
        if (!changed.isEmpty()) update(changed);
    }

    static uint64_t mix(uint64_t h, long long v) {
        h ^= static_cast<uint64_t>(v) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        return h;
    }

    QImage picture_;
    int columns_ = 0, rows_ = 0;
    std::vector<uint64_t> signatures_, next_;
    std::vector<QPointF> points_;
    std::vector<QRgb> colours_;
    Contour shown_;
    std::mutex mutex_;
    Contour slot_;
    bool full_ = false;
    unsigned frames_ = 0;
};

}  // namespace

int contourWindowMain(int argc, char** argv) {
    QApplication app(argc, argv);
    ContourWindow window;
    window.show();
    const int fd = ::open(argv[2], O_RDWR | O_NOCTTY);
    if (fd < 0) return 1;
    // Raw bytes, as the program sets its port.
    termios t{};
    if (::tcgetattr(fd, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(fd, TCSANOW, &t);
    }
    // Every 2 s what the window painted, in the words the bench reads from the program's log.
    QTimer report;
    QObject::connect(&report, &QTimer::timeout, [&window] {
        const double now =
            std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
        std::printf("frames %u static 0 at %.3f\n", window.framesPainted(), now);
        std::fflush(stdout);
        // For a look at what it draws: VQ4_CONTOUR_WINDOW_PICTURE names a PNG for the window.
        if (const char* picture = std::getenv("VQ4_CONTOUR_WINDOW_PICTURE"))
            window.grab().save(QString::fromLocal8Bit(picture));
    });
    report.start(2000);
    std::thread reader([fd, &window] {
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
            framer.feed(buffer.data(), static_cast<size_t>(n),
                        [&](const uint8_t* body, size_t size) {
                            if (decoder.decode(body, size, contour)) window.offer(contour);
                        });
        }
    });
    reader.detach();
    return app.exec();
}
