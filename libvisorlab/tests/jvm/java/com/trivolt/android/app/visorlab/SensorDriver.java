package com.trivolt.android.app.visorlab;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.CyclicBarrier;

/** Java threads driving SensorModule at once, as an application might. */
public final class SensorDriver {
    private SensorDriver() {}

    private interface Body {
        void run(int thread) throws Exception;
    }

    // Runs body on n threads released together; rethrows the first failure.
    private static void together(int n, Body body) throws Exception {
        CyclicBarrier start = new CyclicBarrier(n);
        List<Thread> threads = new ArrayList<>();
        Exception[] failure = new Exception[1];
        for (int i = 0; i < n; i++) {
            final int index = i;
            Thread t = new Thread(() -> {
                try {
                    start.await();
                    body.run(index);
                } catch (Exception e) {
                    synchronized (failure) {
                        if (failure[0] == null) failure[0] = e;
                    }
                }
            });
            threads.add(t);
            t.start();
        }
        for (Thread t : threads) t.join();
        if (failure[0] != null) throw failure[0];
    }

    /** n threads call nativeInit at the same moment; their results. */
    public static String initTogether(int n) throws Exception {
        int[] results = new int[n];
        together(n, i -> results[i] = SensorModule.nativeInit());
        return Arrays.toString(results);
    }

    /** n threads call nativeInitMouse at the same moment; their results. */
    public static String initMouseTogether(int n) throws Exception {
        int[] results = new int[n];
        together(n, i -> results[i] = SensorModule.nativeInitMouse());
        return Arrays.toString(results);
    }

    /**
     * n threads queue each commands (12, the feature switch, whose frame the
     * device records) while the worker runs; every fourth as an NV write.
     */
    public static void queueTogether(int n, int each) throws Exception {
        together(n, i -> {
            for (int k = 0; k < each; k++) {
                if (k % 4 == 3) SensorModule.nativeNVSendCmd(13, i, k);
                else SensorModule.nativeSendCmd(12);
            }
        });
    }

    /** Starts and stops both workers cycles times from this thread. */
    public static int restartCycles(int cycles) {
        int started = 0;
        for (int c = 0; c < cycles; c++) {
            started += SensorModule.nativeInit() + SensorModule.nativeInitMouse();
            SensorModule.nativeSendCmd(11);
            SensorModule.nativeDestroy();
        }
        return started;
    }

    /**
     * For millis: four threads make every command call over and over while
     * a fifth starts and stops both workers. Returns the fifth's cycles.
     */
    public static int commandsAcrossRestarts(int millis) throws Exception {
        final long end = System.nanoTime() + millis * 1000000L;
        int[] cycles = new int[1];
        together(5, i -> {
            for (int k = 0; System.nanoTime() < end; k++) {
                if (i == 4) {
                    SensorModule.nativeInit();
                    if (k % 4 == 0) SensorModule.nativeInitMouse();
                    SensorModule.nativeDestroy();
                    cycles[0]++;
                    continue;
                }
                SensorModule.nativeSendCmd(12);
                SensorModule.nativeSendCmdIF(16, 300.0f);
                SensorModule.nativeNVSendCmd(13, i, k);
                SensorModule.nativeReportCmd(0x40 + i);
                SensorModule.nativetestWriteCmd(0x50 + i);
                SensorModule.nativeUpdateData(k & 1);
            }
        });
        return cycles[0];
    }
}
