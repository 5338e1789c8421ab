package com.trivolt.android.app.visorlab;

import java.util.Arrays;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.concurrent.atomic.AtomicLong;
import java.util.function.Consumer;

/**
 * The Java half of libvisorlab as our tests and tools have it: it loads the
 * library, declares its native methods and turns every callback into one
 * line of text ("name arg arg ..."), which goes to a queue or to a printer.
 * Each callback is declared on a single line of its own, so that classes
 * lacking some of them can be made from this source by leaving lines out.
 */
public final class SensorModule {
    static {
        System.loadLibrary("visorlab");
    }

    private SensorModule() {}

    public static native int nativeInit();
    public static native void nativeDestroy();
    public static native void nativeSendCmd(int cmd);
    public static native void nativeSendCmdIF(int cmd, float value);
    public static native void nativeNVSendCmd(int a, int b, int c);
    public static native void nativeReportCmd(int cmd);
    public static native void nativetestWriteCmd(int cmd);
    public static native void nativeUpdateData(int flag);
    public static native int nativeInitMouse();
    public static native void nativeDestroyMouse();

    private static final LinkedBlockingQueue<String> events = new LinkedBlockingQueue<>();
    private static final AtomicLong callbacks = new AtomicLong();
    private static volatile Consumer<String> printer;
    private static volatile boolean countOnly;
    private static volatile String failing;
    private static final ConcurrentHashMap<String, Reaction> reactions = new ConcurrentHashMap<>();

    /** Every callback line goes to printer instead of the queue. */
    public static void printTo(Consumer<String> p) { printer = p; }

    /** Callbacks are only counted, not formatted (for measurements). */
    public static void countOnly(boolean on) { countOnly = on; }

    public static long callbackCount() { return callbacks.get(); }

    /** The callback of that name throws after it has been recorded (null: none). */
    public static void failIn(String name) { failing = name; }

    /** A lifecycle call a callback makes, how often, and its gate. */
    private static final class Reaction {
        final String action;
        final AtomicInteger left;
        final CountDownLatch gate;

        Reaction(String action, int times, boolean held) {
            this.action = action;
            this.left = new AtomicInteger(times);
            this.gate = held ? new CountDownLatch(1) : null;
        }
    }

    /**
     * The next times calls of the callback named make the lifecycle call
     * action ("nativeInit", "nativeDestroy", "nativeInitMouse" or
     * "nativeDestroyMouse") right after recording themselves, as an
     * application's callbacks may; each then records the line "action
     * result" ("nativeInit 1", "nativeDestroy done"). Held reactions first
     * wait for releaseReactions (at most ten seconds). One reaction per
     * callback; an empty name clears them all.
     */
    public static void reactIn(String name, String action, int times, boolean held) {
        if (name.isEmpty()) {
            reactions.values().forEach(r -> { if (r.gate != null) r.gate.countDown(); });
            reactions.clear();
            return;
        }
        reactions.put(name, new Reaction(action, times, held));
    }

    /** Opens the gate of the reaction in that callback (every one for ""). */
    public static void releaseReactions(String name) {
        for (java.util.Map.Entry<String, Reaction> e : reactions.entrySet()) {
            if ((name.isEmpty() || e.getKey().equals(name)) && e.getValue().gate != null) {
                e.getValue().gate.countDown();
            }
        }
    }

    private static void react(String name) {
        Reaction r = reactions.get(name);
        if (r == null || r.left.getAndUpdate(n -> n > 0 ? n - 1 : 0) == 0) return;
        try {
            if (r.gate != null) r.gate.await(10, TimeUnit.SECONDS);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
        String result = "done";
        switch (r.action) {
            case "nativeInit": result = String.valueOf(nativeInit()); break;
            case "nativeDestroy": nativeDestroy(); break;
            case "nativeInitMouse": result = String.valueOf(nativeInitMouse()); break;
            case "nativeDestroyMouse": nativeDestroyMouse(); break;
            default: result = "unknown";
        }
        emit(r.action + " " + result);
    }

    private static void emit(String line) {
        Consumer<String> p = printer;
        if (p != null) p.accept(line); else events.add(line);
    }

    /** The oldest callback line not yet taken, or null after timeoutMs. */
    public static String nextEvent(long timeoutMs) throws InterruptedException {
        return events.poll(timeoutMs, TimeUnit.MILLISECONDS);
    }

    public static int pendingEvents() { return events.size(); }

    private static void record(String name, Object... args) {
        callbacks.incrementAndGet();
        if (countOnly) return;
        StringBuilder line = new StringBuilder(name);
        for (Object a : args) line.append(' ').append(format(a));
        emit(line.toString());
        react(name);
        if (name.equals(failing)) throw new IllegalStateException(name + " failed on purpose");
    }

    static String format(Object a) {
        if (a instanceof String) return quote((String) a);
        if (a instanceof String[]) {
            StringBuilder b = new StringBuilder("[");
            for (String s : (String[]) a) b.append(b.length() > 1 ? ", " : "").append(quote(s));
            return b.append(']').toString();
        }
        if (a instanceof float[]) return Arrays.toString((float[]) a);
        if (a instanceof double[]) return Arrays.toString((double[]) a);
        if (a instanceof int[]) return Arrays.toString((int[]) a);
        if (a instanceof short[]) return Arrays.toString((short[]) a);
        if (a instanceof byte[]) return Arrays.toString((byte[]) a);
        return String.valueOf(a);
    }

    // Quoted, with every character outside printable ASCII escaped, so that
    // a NUL or a stray byte in a device text shows.
    static String quote(String s) {
        if (s == null) return "null";
        StringBuilder b = new StringBuilder("\"");
        for (char c : s.toCharArray()) {
            if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') b.append(c);
            else b.append(String.format("\\u%04x", (int) c));
        }
        return b.append('"').toString();
    }

    // The callbacks, one line each.
    public static void onSensorVerInfoReceived(String[] info, byte update) { record("onSensorVerInfoReceived", info, update); }
    public static void onSensorCalDataReceived(float[] a, float[] b) { record("onSensorCalDataReceived", a, b); }
    public static void onSensorCalCrossAxisReceived(double[] a, double[] b) { record("onSensorCalCrossAxisReceived", a, b); }
    public static void onSensorTouchInfoReceived(int result, int[] info) { record("onSensorTouchInfoReceived", result, info); }
    public static void onSensorFirmUpdateReceived(int ok) { record("onSensorFirmUpdateReceived", ok); }
    public static void onBISTReceived(int a, int b, int c, int d) { record("onBISTReceived", a, b, c, d); }
    public static void onSerialNumberReceived(String serial) { record("onSerialNumberReceived", serial); }
    public static void onSensorDataReceived(int count, int timestamp, int temperature, float[] gyro, float[] accel, float[] zeros, float[] mag) { record("onSensorDataReceived", count, timestamp, temperature, gyro, accel, zeros, mag); }
    public static void onTestData(byte[] data) { record("onTestData", data); }
    public static void onSensorStateChanged(int state) { record("onSensorStateChanged", state); }
    public static void onSensorABSReceive(short[] values) { record("onSensorABSReceive", values); }
    public static void onSensorDeltaReceive(short[] values) { record("onSensorDeltaReceive", values); }
    public static void onSensorMagsensorReceived(short[] values) { record("onSensorMagsensorReceived", values); }
    public static void onSensorNVReceived(byte[] nv) { record("onSensorNVReceived", nv); }
    public static void onSensorOffsetReceived(int match) { record("onSensorOffsetReceived", match); }
    public static void onSensorOffsetValueReceived(int value) { record("onSensorOffsetValueReceived", value); }
    public static void onSensorAccelValueReceived(int x, int y, int z) { record("onSensorAccelValueReceived", x, y, z); }
    public static void onSensorProximityReceived(short high, short low, short ps) { record("onSensorProximityReceived", high, low, ps); }
    public static void onMouseDataReceived(int b0, int b1, int b2, int b3) { record("onMouseDataReceived", b0, b1, b2, b3); }
}
