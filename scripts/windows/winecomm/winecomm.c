/* Test-only stand-in for zlib1.dll that lets a Qt Serial Port program receive
 * under Wine 8.
 *
 * Qt Serial Port on Windows learns of every finished overlapped operation
 * through an I/O completion port, and waits for incoming bytes with
 * WaitCommEvent on an OVERLAPPED whose event is null. Wine 8.0 runs such a
 * WaitCommEvent synchronously (the calling thread blocks until a serial event
 * happens) and never queues its completion to the port, so a Qt program under
 * Wine 8 never hears that bytes arrived; on a pseudo-terminal the wait even
 * fails at once, because it asks for modem lines a pseudo-terminal lacks.
 * Real Windows does neither, and Wine 9 completes the wait like any other
 * overlapped operation.
 *
 * Loaded in place of zlib1.dll (which the programs import and which this
 * forwards to the real library, renamed zlib1-real.dll), it patches the import
 * table of Qt6SerialPort.dll: WaitCommEvent on a handle tied to a completion
 * port returns "pending" at once, and a small thread watches the input queue
 * (ClearCommError) and queues the EV_RXCHAR completion to that port, as
 * Windows would. CancelIo stops the watch. Everything else reaches Wine
 * unchanged.
 *
 * Built and put beside the programs only by scripts/windows/test.sh; never
 * shipped.
 */
#include <windows.h>

struct binding {
    HANDLE file;
    HANDLE port;
    ULONG_PTR key;
    LONG generation; /* raised by CancelIo: watches of older generations end quietly */
};

#define MAX_BINDINGS 16
static struct binding bindings[MAX_BINDINGS];
static CRITICAL_SECTION lock;

/* This library's own imports are left alone, so calls from here reach Wine. */
#define realCreateIoCompletionPort CreateIoCompletionPort
#define realWaitCommEvent WaitCommEvent
#define realCancelIo CancelIo
#define realCloseHandle CloseHandle

static struct binding *findBinding(HANDLE file)
{
    for (int i = 0; i < MAX_BINDINGS; ++i)
        if (bindings[i].file == file)
            return &bindings[i];
    return NULL;
}

static HANDLE WINAPI shimCreateIoCompletionPort(HANDLE file, HANDLE existing, ULONG_PTR key, DWORD threads)
{
    HANDLE port = realCreateIoCompletionPort(file, existing, key, threads);
    if (port && file != INVALID_HANDLE_VALUE) {
        EnterCriticalSection(&lock);
        struct binding *b = findBinding(file);
        if (!b)
            b = findBinding(NULL);
        if (b) {
            b->file = file;
            b->port = port;
            b->key = key;
        }
        LeaveCriticalSection(&lock);
    }
    return port;
}

struct watch {
    HANDLE file;
    DWORD *events;
    OVERLAPPED *overlapped;
    LONG generation;
};

static DWORD WINAPI watchInput(void *arg)
{
    struct watch *w = arg;
    for (;;) {
        DWORD mask = 0, errors = 0;
        COMSTAT status;
        const BOOL ok = GetCommMask(w->file, &mask) && ClearCommError(w->file, &errors, &status);
        EnterCriticalSection(&lock);
        struct binding *b = findBinding(w->file);
        if (!ok || !b || b->generation != w->generation || !(mask & EV_RXCHAR)) {
            LeaveCriticalSection(&lock);
            break;
        }
        if (status.cbInQue > 0) {
            *w->events = EV_RXCHAR;
            w->overlapped->Internal = 0;
            w->overlapped->InternalHigh = sizeof(DWORD);
            PostQueuedCompletionStatus(b->port, sizeof(DWORD), b->key, w->overlapped);
            LeaveCriticalSection(&lock);
            break;
        }
        LeaveCriticalSection(&lock);
        Sleep(1);
    }
    HeapFree(GetProcessHeap(), 0, w);
    return 0;
}

static BOOL WINAPI shimWaitCommEvent(HANDLE file, LPDWORD events, LPOVERLAPPED overlapped)
{
    EnterCriticalSection(&lock);
    struct binding *b = overlapped && !overlapped->hEvent ? findBinding(file) : NULL;
    const LONG generation = b ? b->generation : 0;
    LeaveCriticalSection(&lock);
    if (!b)
        return realWaitCommEvent(file, events, overlapped);

    struct watch *w = HeapAlloc(GetProcessHeap(), 0, sizeof(*w));
    if (!w) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    w->file = file;
    w->events = events;
    w->overlapped = overlapped;
    w->generation = generation;
    overlapped->Internal = STATUS_PENDING;
    HANDLE thread = CreateThread(NULL, 0, watchInput, w, 0, NULL);
    if (!thread) {
        HeapFree(GetProcessHeap(), 0, w);
        return FALSE;
    }
    realCloseHandle(thread);
    SetLastError(ERROR_IO_PENDING);
    return FALSE;
}

static void endWatches(HANDLE file, BOOL forget)
{
    EnterCriticalSection(&lock);
    struct binding *b = findBinding(file);
    if (b) {
        ++b->generation;
        if (forget)
            b->file = NULL;
    }
    LeaveCriticalSection(&lock);
}

static BOOL WINAPI shimCancelIo(HANDLE file)
{
    endWatches(file, FALSE);
    return realCancelIo(file);
}

static BOOL WINAPI shimCloseHandle(HANDLE object)
{
    endWatches(object, TRUE);
    return realCloseHandle(object);
}

/* Replaces the named kernel32 imports of one module. */
static void patchImports(HMODULE module)
{
    BYTE *base = (BYTE *)module;
    IMAGE_NT_HEADERS *nt = (IMAGE_NT_HEADERS *)(base + ((IMAGE_DOS_HEADER *)base)->e_lfanew);
    IMAGE_DATA_DIRECTORY dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!dir.VirtualAddress)
        return;
    for (IMAGE_IMPORT_DESCRIPTOR *imp = (IMAGE_IMPORT_DESCRIPTOR *)(base + dir.VirtualAddress); imp->Name; ++imp) {
        if (lstrcmpiA((const char *)(base + imp->Name), "kernel32.dll") != 0)
            continue;
        IMAGE_THUNK_DATA *names = (IMAGE_THUNK_DATA *)(base + imp->OriginalFirstThunk);
        IMAGE_THUNK_DATA *slots = (IMAGE_THUNK_DATA *)(base + imp->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const char *name = (const char *)((IMAGE_IMPORT_BY_NAME *)(base + names->u1.AddressOfData))->Name;
            ULONG_PTR replacement = 0;
            if (!lstrcmpA(name, "WaitCommEvent"))
                replacement = (ULONG_PTR)shimWaitCommEvent;
            else if (!lstrcmpA(name, "CreateIoCompletionPort"))
                replacement = (ULONG_PTR)shimCreateIoCompletionPort;
            else if (!lstrcmpA(name, "CancelIo"))
                replacement = (ULONG_PTR)shimCancelIo;
            else if (!lstrcmpA(name, "CloseHandle"))
                replacement = (ULONG_PTR)shimCloseHandle;
            if (!replacement)
                continue;
            DWORD old;
            VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), PAGE_READWRITE, &old);
            slots->u1.Function = replacement;
            VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), old, &old);
        }
    }
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)instance;
    (void)reserved;
    if (reason != DLL_PROCESS_ATTACH)
        return TRUE;
    InitializeCriticalSection(&lock);
    HMODULE serialPort = GetModuleHandleA("Qt6SerialPort.dll");
    if (serialPort)
        patchImports(serialPort);
    return TRUE;
}
