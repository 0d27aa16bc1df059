// The connection to a Wayland compositor and the globals the window binds:
// the compositor, shared memory, the shell (xdg_wm_base), the outputs with
// their scales and the seats with their pointers; and where offered, the
// sub-surfaces the program's own title bar needs, the decoration manager
// that lets the compositor draw the title bar instead, the viewporter and
// the fractional-scale manager.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <wayland-client.h>

#include "platform/wayland/protocol/library_log.h"
#include "platform/wayland/protocol/proxy.h"
#include "platform/wayland/protocol/seats.h"
#include "platform/window_system.h"

namespace platform::wayland {

// The connection to the compositor broke, or the compositor did not answer.
class ConnectionLost : public Error {
  public:
    ConnectionLost(std::string socket, std::string why)
        : Error("lost the connection to the Wayland compositor at " + socket + ": " + why),
          socket_(std::move(socket)),
          why_(std::move(why)) {}
    const std::string& Socket() const { return socket_; }
    // What went wrong, in a few words: libwayland's own where it names it
    // (a protocol error, a message it cannot read), otherwise the system's.
    const std::string& Why() const { return why_; }

  private:
    std::string socket_;
    std::string why_;
};

class Connection;

// What the compositor says of an output's size and scale; sent in pieces,
// taken together at a done event.
struct OutputState {
    int WholeScale = 1;                       // wl_output's, within the range of real screens
    int ModeWidth = 0, ModeHeight = 0;        // the current mode, in device pixels
    int LogicalWidth = 0, LogicalHeight = 0;  // as xdg-output gives it
    friend bool operator==(const OutputState&, const OutputState&) = default;
};

struct Output {
    Connection* Owner = nullptr;
    std::uint32_t Name = 0;  // of the global
    Owned<wl_output> Proxy;
    Owned<zxdg_output_v1> Logical;  // where the compositor offers xdg-output
    OutputState State;              // as of the last done event
    OutputState Pending;            // sent, not yet done
};

class Connection {
  public:
    // Connects to the compositor that WAYLAND_DISPLAY names (or the default
    // socket) and binds its globals. Returns nullptr, with the reason in
    // problem, when nobody listens on the socket; throws ConnectionLost when
    // the connection breaks or any of its round trips goes unanswered for
    // kFirstAnswerWithin, and Error when the compositor answers but lacks
    // what the window needs.
    static std::unique_ptr<Connection> Open(std::string& problem);
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() = default;

    wl_display* Display() const { return display_.get(); }
    wl_compositor* Compositor() const { return compositor_.get(); }
    wl_shm* Shm() const { return shm_.get(); }
    xdg_wm_base* Shell() const { return shell_.get(); }
    wl_subcompositor* Subcompositor() const { return subcompositor_.get(); }
    zxdg_decoration_manager_v1* Decorations() const { return decorations_.get(); }
    wp_viewporter* Viewporter() const { return viewporter_.get(); }
    wp_fractional_scale_manager_v1* FractionalScale() const { return fractionalScale_.get(); }
    // The socket's name, for messages.
    const std::string& Name() const { return name_; }

    // The name of the global of one of the outputs bound here; none for a
    // proxy that is not one of them (libraries bind outputs of their own),
    // or null, which libwayland hands over for an output released already.
    std::optional<std::uint32_t> OutputName(const wl_output* output) const;
    // The scale of an output by the name of its global, in 120ths; none once
    // the compositor has removed it. The largest of all. Where the compositor
    // has no fractional-scale protocol but gives each output's logical size
    // and offers a viewporter, the scale is the mode's size over the logical
    // one, which may be fractional; otherwise the output's whole scale.
    std::optional<int> ScaleOf(std::uint32_t name) const;
    int LargestScale() const;
    // Takes up what an output's done event ended.
    void OutputDone(Output& output);
    // Counts the changes of the outputs' scales and of the outputs there
    // are: a surface that last saw another count looks at its scale again.
    std::uint64_t OutputGeneration() const { return outputGeneration_; }
    Seats& Inputs() { return seats_; }

    // Sends every request written so far. When the socket is full it waits
    // for it to drain instead of dropping requests.
    void Flush() const;
    // Runs a round trip: everything sent is handled and answered.
    void Roundtrip() const;
    // A round trip before the connection closes, so that the compositor has
    // read every request sent (it drops what is still unread when a client
    // hangs up); given a few seconds, and nothing on a broken connection.
    void Settle() const noexcept;
    // Reads and handles what the compositor sent before the connection
    // broke, which may name the reason, and throws ConnectionLost with it.
    // Not while a read is prepared (wl_display_prepare_read).
    [[noreturn]] void Lost() const;

  private:
    Connection(wl_display* display, std::string name);
    static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version);
    static void GlobalRemove(void* data, wl_registry* registry, std::uint32_t name);
    void AddOutput(std::uint32_t name, std::uint32_t version);
    void FollowLogicalSize(Output& output);
    int ScaleIn120ths(const Output& output) const;
    // A round trip that throws ConnectionLost when it is not answered in time.
    void RoundtripWithin(std::chrono::seconds deadline) const;
    void ReadWhatIsLeft() const;

    struct Disconnect {
        void operator()(wl_display* display) const { wl_display_disconnect(display); }
    };

    // Released in the reverse order: every proxy before the display they
    // belong to.
    LibraryLog log_;  // while the connection lives, closing included
    std::unique_ptr<wl_display, Disconnect> display_;
    std::string name_;
    Owned<wl_registry> registry_;
    Owned<wl_compositor> compositor_;
    Owned<wl_shm> shm_;
    Owned<xdg_wm_base> shell_;
    Owned<wl_subcompositor> subcompositor_;
    Owned<zxdg_decoration_manager_v1> decorations_;
    Owned<wp_viewporter> viewporter_;
    Owned<wp_fractional_scale_manager_v1> fractionalScale_;
    Owned<zxdg_output_manager_v1> xdgOutputs_;
    Seats seats_;
    std::vector<std::unique_ptr<Output>> outputs_;
    std::uint64_t outputGeneration_ = 0;
};

// Settles the connection (Settle) as it goes: declared before the members
// whose destructors send requests, so that the compositor reads them.
class SettleWhenDone {
  public:
    explicit SettleWhenDone(const Connection& connection) : connection_(connection) {}
    SettleWhenDone(const SettleWhenDone&) = delete;
    SettleWhenDone& operator=(const SettleWhenDone&) = delete;
    ~SettleWhenDone() { connection_.Settle(); }

  private:
    const Connection& connection_;
};

}  // namespace platform::wayland
