#include "ui/host/win32/TqWin32_Host.h"

#include "platform/Log.h"
#include "platform/Text.h"
#include "platform/TqApplication.h"
#include "platform/windows/Win_Text.h"
#include "ui/host/Compose_Form.h"
#include "ui/host/win32/TqWin32_Clipboard.h"
#include "ui/host/win32/TqWin32_Input.h"
#include "ui/host/win32/Win32_Keyboard_Layouts.h"
#include "ui/host/win32/Win32_Region.h"
#include "ui/host/win32/Win32_Screen.h"
#include "ui/windows/TCustomForm.h"
#include "ui/windows/TScreen.h"

// After the framework's headers: windows.h defines some of their names (VK_..., HT...) as macros.
#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <exception>
#include <string>

namespace {

// Bounds the messages handled in one turn, so that a flood of mouse moves cannot starve the loop.
constexpr int Max_Messages_Per_Turn = 512;
// While the system moves or sizes a framed window it runs a loop of its own; this timer turns the
// application's loop meanwhile, so that its timers and workers' hand-offs are still served.
constexpr UINT_PTR System_Loop_Timer = 1;
constexpr UINT System_Loop_Interval_Ms = 10;

constexpr wchar_t Form_Class[] = L"ORV_Form";
// Balloons cast the drop shadow the system gives a window class.
constexpr wchar_t Balloon_Class[] = L"ORV_Balloon";
// The hidden window that owns what the process puts on the clipboard.
constexpr wchar_t Clipboard_Owner_Class[] = L"ORV_Clipboard_Owner";

// Styles whose change the host does not make: the window's state.
constexpr LONG_PTR State_Styles = WS_VISIBLE | WS_DISABLED | WS_MINIMIZE | WS_MAXIMIZE;

DWORD Window_Style(const TCustomForm& form)
{
    switch (form.BorderStyle()) {
    case bsNone: return WS_POPUP;
    case bsSizeable: return WS_OVERLAPPEDWINDOW;
    case bsSizeToolWin: return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    default: return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    }
}

bool Topmost(const TCustomForm& form)
{
    return form.FormStyle() == fsStayOnTop || form.No_Activate();
}

DWORD Window_Ex_Style(const TCustomForm& form)
{
    DWORD ex_style = 0;
    if (form.BorderStyle() == bsToolWindow || form.BorderStyle() == bsSizeToolWin)
        ex_style |= WS_EX_TOOLWINDOW;
    if (form.BorderStyle() == bsDialog)
        ex_style |= WS_EX_DLGMODALFRAME;
    if (form.No_Activate())
        ex_style |= WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
    if (Topmost(form))
        ex_style |= WS_EX_TOPMOST;
    return ex_style;
}

// The window rectangle whose client area has the form's bounds.
RECT Window_Rect(const TCustomForm& form, DWORD style, DWORD ex_style)
{
    RECT r{form.Left(), form.Top(), form.Left() + form.Width(), form.Top() + form.Height()};
    AdjustWindowRectEx(&r, style, FALSE, ex_style);
    return r;
}

// Where the client area starts inside the window.
TPoint Client_Offset(HWND window)
{
    RECT bounds{};
    GetWindowRect(window, &bounds);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    return {origin.x - bounds.left, origin.y - bounds.top};
}

LPCWSTR Cursor_Name(TCursor cursor)
{
    switch (cursor) {
    case crIBeam: return IDC_IBEAM;
    case crCross: return IDC_CROSS;
    case crSizeNESW: return IDC_SIZENESW;
    case crSizeNS: return IDC_SIZENS;
    case crSizeNWSE: return IDC_SIZENWSE;
    case crSizeWE: return IDC_SIZEWE;
    case crSizeAll: return IDC_SIZEALL;
    case crHourGlass: return IDC_WAIT;
    case crNo: return IDC_NO;
    case crHandPoint: return IDC_HAND;
    default: return IDC_ARROW;
    }
}

bool Sized_As(const TBitmap& picture, const TCustomForm& form)
{
    return picture.Width() == form.Width() && picture.Height() == form.Height();
}

// Copies an area of the picture to the window's device context. The picture is a top-down 32-bit
// DIB as it is (its pixels are opaque inside the form's shape, and the region clips the rest);
// handing over only the area's rows keeps the source rows unambiguous for a top-down DIB.
void Blit(HDC dc, const TBitmap& picture, const TRect& area)
{
    const TRect r{std::max(area.Left, 0), std::max(area.Top, 0), std::min(area.Right, picture.Width()),
                  std::min(area.Bottom, picture.Height())};
    if (r.Empty())
        return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = picture.Width();
    info.bmiHeader.biHeight = -r.Height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, r.Left, r.Top, DWORD(r.Width()), DWORD(r.Height()), r.Left, 0, 0, UINT(r.Height()),
                      picture.Row(r.Top), &info, DIB_RGB_COLORS);
}

std::u16string Last_Error_Text()
{
    return u" (error " + Integer_Text(int64_t(GetLastError())) + u")";
}

}  // namespace

struct TqWin32_Host::Impl {
    // A form's window. Shared, so that a window procedure running for it keeps it while the form's
    // input frees the form.
    struct Window : std::enable_shared_from_this<Window> {
        Window(Impl& owner, TCustomForm& form) : Owner(owner), Form(&form) {}
        Impl& Owner;
        TCustomForm* Form;  // none once the form is freed
        HWND Handle = nullptr;
        TBitmap Picture;
        TqWin32_Input Input;
    };

    explicit Impl(TqWin32_Host& host) : Host(host), Wake_Event(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    ~Impl()
    {
        for (auto& window : Windows) {
            window->Form = nullptr;
            DestroyWindow(window->Handle);
        }
        if (Clipboard_Owner)
            DestroyWindow(Clipboard_Owner);
        if (Wake_Event)
            CloseHandle(Wake_Event);
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    TqWin32_Host& Host;
    // Set by Wake from any thread; the wait returns on it as on a window message.
    HANDLE Wake_Event;
    bool Opened = false;
    HWND Clipboard_Owner = nullptr;
    std::vector<std::shared_ptr<Window>> Windows;
    HCURSOR Cursor = LoadCursorW(nullptr, IDC_ARROW);
    TCursor Cursor_Shape = crDefault;
    // True while the application's loop turns inside the system's moving loop: the queue's messages
    // are the system loop's to read then.
    bool Pump_Paused = false;

    static bool Register_Classes();
    static LRESULT CALLBACK Window_Procedure(HWND handle, UINT msg, WPARAM wparam, LPARAM lparam);

    Window* Find(const TCustomForm& form)
    {
        for (auto& window : Windows)
            if (window->Form == &form)
                return window.get();
        return nullptr;
    }

    Window* Find(HWND handle)
    {
        for (auto& window : Windows)
            if (handle && window->Handle == handle)
                return window.get();
        return nullptr;
    }

    Window* Create(TCustomForm& form);
    void Destroy(Window& window);
    // Puts the window where the form is, with the form's size as its client area.
    void Place(Window& window, HWND insert_after, UINT flags);
    void Shape(Window& window)
    {
        Set_Win32_Window_Shape(window.Handle, window.Form->Window_Region(), Client_Offset(window.Handle));
    }

    LRESULT Handle_Message(Window& window, UINT msg, WPARAM wparam, LPARAM lparam);
    void Paint(Window& window);
    void Follow_Bounds(Window& window);
    void Activation(Window& window, WPARAM wparam, LPARAM lparam);
    bool Redirect_Wheel(HWND from, WPARAM wparam, LPARAM lparam);
};

bool TqWin32_Host::Impl::Register_Classes()
{
    auto register_class = [](const wchar_t* name, UINT style, WNDPROC procedure) {
        WNDCLASSEXW info{};
        info.cbSize = sizeof(info);
        info.style = style;
        info.lpfnWndProc = procedure;
        info.hInstance = GetModuleHandleW(nullptr);
        info.lpszClassName = name;
        // A second host in the process finds its classes there already.
        return RegisterClassExW(&info) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    };
    return register_class(Form_Class, CS_DBLCLKS, Window_Procedure) &&
           register_class(Balloon_Class, CS_DBLCLKS | CS_DROPSHADOW, Window_Procedure) &&
           register_class(Clipboard_Owner_Class, 0, DefWindowProcW);
}

LRESULT CALLBACK TqWin32_Host::Impl::Window_Procedure(HWND handle, UINT msg, WPARAM wparam, LPARAM lparam)
{
    if (msg == WM_NCCREATE) {
        auto* created = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        created->Handle = handle;
        SetWindowLongPtrW(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    }
    auto* window = reinterpret_cast<Window*>(GetWindowLongPtrW(handle, GWLP_USERDATA));
    if (!window || !window->Form)
        return DefWindowProcW(handle, msg, wparam, lparam);
    const std::shared_ptr<Window> keep = window->shared_from_this();
    // Nothing may unwind through the system's frames below this procedure.
    try {
        return window->Owner.Handle_Message(*window, msg, wparam, lparam);
    } catch (const std::exception& error) {
        Write_Log_Ansi(std::string("Exception on window message ") + std::to_string(msg) + ": " + error.what());
    } catch (...) {
        Write_Log_Ansi("Exception on window message " + std::to_string(msg));
    }
    return 0;
}

TqWin32_Host::Impl::Window* TqWin32_Host::Impl::Create(TCustomForm& form)
{
    auto window = std::make_shared<Window>(*this, form);
    Windows.push_back(window);
    const DWORD style = Window_Style(form), ex_style = Window_Ex_Style(form);
    const RECT r = Window_Rect(form, style, ex_style);
    HWND handle = CreateWindowExW(ex_style, form.No_Activate() ? Balloon_Class : Form_Class,
                                  Win_Text(form.Caption()).c_str(), style, r.left, r.top, r.right - r.left,
                                  r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr), window.get());
    if (!handle) {
        Write_Log(u"Windows could not create a form's window" + Last_Error_Text());
        std::erase(Windows, window);
        return nullptr;
    }
    return window.get();
}

void TqWin32_Host::Impl::Destroy(Window& window)
{
    // The window's last messages (deactivation among them) no longer reach the form.
    window.Form = nullptr;
    DestroyWindow(window.Handle);
    std::erase_if(Windows, [&](const auto& w) { return w.get() == &window; });
}

void TqWin32_Host::Impl::Place(Window& window, HWND insert_after, UINT flags)
{
    const auto style = DWORD(GetWindowLongPtrW(window.Handle, GWL_STYLE));
    const auto ex_style = DWORD(GetWindowLongPtrW(window.Handle, GWL_EXSTYLE));
    const RECT r = Window_Rect(*window.Form, style, ex_style);
    SetWindowPos(window.Handle, insert_after, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 flags | SWP_NOACTIVATE);
}

LRESULT TqWin32_Host::Impl::Handle_Message(Window& window, UINT msg, WPARAM wparam, LPARAM lparam)
{
    TCustomForm& form = *window.Form;
    switch (msg) {
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_ERASEBKGND:
        // The picture covers the whole window.
        return 1;
    case WM_WINDOWPOSCHANGED:
        Follow_Bounds(window);
        return 0;
    case WM_ACTIVATE:
        // The default procedure then gives the window the keyboard.
        Activation(window, wparam, lparam);
        break;
    case WM_MOUSEACTIVATE:
        if (form.No_Activate())
            return MA_NOACTIVATE;
        break;
    case WM_SETCURSOR:
        if (LOWORD(lparam) == HTCLIENT) {
            SetCursor(Cursor);
            return TRUE;
        }
        break;
    case WM_CLOSE:
        form.Close();
        return 0;
    case WM_ENTERSIZEMOVE:
        SetTimer(window.Handle, System_Loop_Timer, System_Loop_Interval_Ms, nullptr);
        break;
    case WM_EXITSIZEMOVE:
        KillTimer(window.Handle, System_Loop_Timer);
        break;
    case WM_TIMER:
        if (wparam != System_Loop_Timer)
            break;
        Pump_Paused = true;
        Application().Process_Messages();
        Pump_Paused = false;
        return 0;
    case WM_MOUSEWHEEL:
        if (Redirect_Wheel(window.Handle, wparam, lparam))
            return 0;
        break;
    default:
        break;
    }
    Win32_Message message{window.Handle, msg, wparam, lparam};
    intptr_t result = 0;
    if (window.Form && window.Input.Handle(*window.Form, message, result))
        return result;
    return DefWindowProcW(window.Handle, message.Msg, WPARAM(message.WParam), LPARAM(message.LParam));
}

void TqWin32_Host::Impl::Paint(Window& window)
{
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window.Handle, &paint);
    if (dc) {
        const TCustomForm& form = *window.Form;
        // A window shown or sized before its first present gets the form's picture at once.
        if (!Sized_As(window.Picture, form))
            Compose_Form_Into(form, window.Picture, form.ClientRect());
        const RECT& r = paint.rcPaint;
        Blit(dc, window.Picture, {r.left, r.top, r.right, r.bottom});
    }
    EndPaint(window.Handle, &paint);
}

void TqWin32_Host::Impl::Follow_Bounds(Window& window)
{
    if (IsIconic(window.Handle))
        return;
    RECT client{};
    GetClientRect(window.Handle, &client);
    POINT origin{0, 0};
    ClientToScreen(window.Handle, &origin);
    const TRect bounds{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
    TCustomForm& form = *window.Form;
    if (bounds == form.BoundsRect())
        return;
    form.Host_Moved_Or_Sized(bounds);
    if (window.Form && !Sized_As(window.Picture, *window.Form))
        Host.Form_Image_Changed(*window.Form, window.Form->ClientRect());
}

void TqWin32_Host::Impl::Activation(Window& window, WPARAM wparam, LPARAM lparam)
{
    TCustomForm& form = *window.Form;
    if (LOWORD(wparam) == WA_INACTIVE) {
        // A balloon that took the activation after all leaves the form the active one.
        const Window* to = Find(reinterpret_cast<HWND>(lparam));
        if (!(to && to->Form && to->Form->No_Activate()))
            Screen().Form_Deactivated(&form);
        return;
    }
    // A form disabled by a modal one stays inactive, as it takes no input.
    if (!form.No_Activate() && form.Enabled() && !form.Active())
        Screen().Form_Activated(&form);
}

bool TqWin32_Host::Impl::Redirect_Wheel(HWND from, WPARAM wparam, LPARAM lparam)
{
    // The wheel turns what is under the mouse, as the system does for some windows and not others.
    HWND under = WindowFromPoint(POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
    if (under == from || !Find(under))
        return false;
    SendMessageW(under, WM_MOUSEWHEEL, wparam, lparam);
    return true;
}

TqWin32_Host::TqWin32_Host() : Impl_(std::make_unique<Impl>(*this))
{
}

TqWin32_Host::~TqWin32_Host()
{
    if (Impl_->Opened) {
        if (&Window_Host() == this)
            Set_Window_Host(nullptr);
        Set_Clipboard(nullptr);
    }
}

bool TqWin32_Host::Open()
{
    if (Impl_->Opened)
        return true;
    if (!Impl::Register_Classes()) {
        Write_Log(u"Windows refused the window classes of the forms" + Last_Error_Text());
        return false;
    }
    Impl_->Clipboard_Owner = CreateWindowExW(0, Clipboard_Owner_Class, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                             GetModuleHandleW(nullptr), nullptr);
    if (!Impl_->Clipboard_Owner) {
        Write_Log(u"Windows could not create the clipboard's owner window" + Last_Error_Text());
        return false;
    }
    Impl_->Opened = true;
    Set_Clipboard(std::make_shared<TqWin32_Clipboard>(Impl_->Clipboard_Owner));
    Set_Window_Host(this);
    return true;
}

void TqWin32_Host::Wait(int timeout_ms)
{
    if (!Impl_->Wake_Event) {
        TqWindow_Host::Wait(timeout_ms);
        return;
    }
    // A loop that waits (a modal one begun inside the system's moving loop) reads the queue itself.
    Impl_->Pump_Paused = false;
    HANDLE wake = Impl_->Wake_Event;
    MsgWaitForMultipleObjectsEx(1, &wake, timeout_ms < 0 ? INFINITE : DWORD(timeout_ms), QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE | MWMO_ALERTABLE);
}

void TqWin32_Host::Wake()
{
    if (Impl_->Wake_Event)
        SetEvent(Impl_->Wake_Event);
    else
        TqWindow_Host::Wake();
}

bool TqWin32_Host::Dispatch_Pending()
{
    bool any = false;
    MSG message;
    for (int handled = 0; !Impl_->Pump_Paused && handled < Max_Messages_Per_Turn &&
                          PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);
         ++handled) {
        any = true;
        if (message.message == WM_QUIT) {
            Application().Terminate();
            break;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return TqWindow_Host::Dispatch_Pending() || any;
}

void TqWin32_Host::Show_Form(TCustomForm& form)
{
    if (!Impl_->Opened)
        return;
    Impl::Window* window = Impl_->Find(form);
    if (!window && !(window = Impl_->Create(form)))
        return;
    HWND handle = window->Handle;
    Impl_->Place(*window, nullptr, SWP_NOZORDER);
    Impl_->Shape(*window);
    if (form.No_Activate()) {
        SetWindowPos(handle, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    } else {
        // A press held in another window would keep the mouse from this one (a modal form opened
        // by a click).
        if (GetCapture() && GetCapture() != handle)
            ReleaseCapture();
        ShowWindow(handle, SW_SHOW);
        Raise_Form(form);
    }
    Form_Image_Changed(form, form.ClientRect());
}

void TqWin32_Host::Hide_Form(TCustomForm& form)
{
    Impl::Window* window = Impl_->Find(form);
    if (!window)
        return;
    if (GetCapture() == window->Handle)
        ReleaseCapture();
    ShowWindow(window->Handle, SW_HIDE);
}

void TqWin32_Host::Form_Freed(TCustomForm& form)
{
    if (Impl::Window* window = Impl_->Find(form))
        Impl_->Destroy(*window);
    Forget(form);
}

void TqWin32_Host::Form_Bounds_Changed(TCustomForm& form)
{
    Impl::Window* window = Impl_->Find(form);
    if (!window)
        return;
    Impl_->Place(*window, nullptr, SWP_NOZORDER);
    // A move keeps the window's pixels; a new size needs a new picture, and the shape with it.
    if (!Sized_As(window->Picture, form)) {
        Impl_->Shape(*window);
        Form_Image_Changed(form, form.ClientRect());
    }
}

void TqWin32_Host::Form_Style_Changed(TCustomForm& form)
{
    Impl::Window* window = Impl_->Find(form);
    if (!window)
        return;
    HWND handle = window->Handle;
    SetWindowTextW(handle, Win_Text(form.Caption()).c_str());
    const LONG_PTR state = GetWindowLongPtrW(handle, GWL_STYLE) & State_Styles;
    SetWindowLongPtrW(handle, GWL_STYLE, LONG_PTR(Window_Style(form)) | state);
    // Only SetWindowPos moves a window in or out of the topmost ones.
    const bool was_topmost = (GetWindowLongPtrW(handle, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    SetWindowLongPtrW(handle, GWL_EXSTYLE,
                      LONG_PTR(Window_Ex_Style(form) & ~DWORD(WS_EX_TOPMOST)) | (was_topmost ? WS_EX_TOPMOST : 0));
    const bool topmost = Topmost(form);
    Impl_->Place(*window, topmost ? HWND_TOPMOST : HWND_NOTOPMOST,
                 SWP_FRAMECHANGED | (topmost == was_topmost ? SWP_NOZORDER : 0));
    Impl_->Shape(*window);
}

void TqWin32_Host::Raise_Form(TCustomForm& form)
{
    Impl::Window* window = Impl_->Find(form);
    if (!window || form.No_Activate() || !IsWindowVisible(window->Handle))
        return;
    HWND handle = window->Handle;
    // Each call only when needed: each sends its messages, and the system may refuse the foreground
    // to a process that does not have it.
    if (GetForegroundWindow() != handle)
        SetForegroundWindow(handle);
    if (GetActiveWindow() != handle)
        SetActiveWindow(handle);
    if (GetFocus() != handle)
        SetFocus(handle);
}

void TqWin32_Host::Set_Mouse_Cursor(TCursor cursor)
{
    if (cursor == Impl_->Cursor_Shape)
        return;
    HCURSOR shape = LoadCursorW(nullptr, Cursor_Name(cursor));
    if (!shape)
        return;
    Impl_->Cursor = shape;
    Impl_->Cursor_Shape = cursor;
    SetCursor(shape);
}

std::vector<TqMonitor> TqWin32_Host::Monitors()
{
    return Win32_Monitors();
}

TPoint TqWin32_Host::Cursor_Pos()
{
    return Win32_Cursor_Pos();
}

uint16_t TqWin32_Host::Keyboard_Layout()
{
    return Win32_Keyboard_Layout();
}

bool TqWin32_Host::Activate_Keyboard_Layout(uint16_t lcid)
{
    if (Win32_Activate_Keyboard_Layout(lcid))
        return true;
    Log_Missing_Layout(lcid);
    return false;
}

void TqWin32_Host::Activate_Next_Keyboard_Layout()
{
    Win32_Activate_Next_Keyboard_Layout();
}

void* TqWin32_Host::Native_Window(const TCustomForm& form) const
{
    const Impl::Window* window = Impl_->Find(form);
    return window ? window->Handle : nullptr;
}

void TqWin32_Host::Present(TCustomForm& form, const TRect& area)
{
    Impl::Window* window = Impl_->Find(form);
    if (!window)
        return;
    const TRect composed = Compose_Form_Into(form, window->Picture, area);
    if (composed.Empty() || !IsWindowVisible(window->Handle))
        return;
    if (HDC dc = GetDC(window->Handle)) {
        Blit(dc, window->Picture, composed);
        ReleaseDC(window->Handle, dc);
    }
    if (On_Present)
        On_Present(form);
}

std::unique_ptr<TqWindow_Host> Open_Display_Host()
{
    auto host = std::make_unique<TqWin32_Host>();
    if (!host->Open())
        return nullptr;
    return host;
}
