package com.trivolt.android.app.visorlab;

/**
 * visorlab-cli: starts libvisorlab's sensor worker on the head-mounted
 * device, runs the commands given on the command line in order and prints
 * every callback as one line, until the last command has had its time.
 */
public final class VisorlabCli {
    private VisorlabCli() {}

    private static final String USAGE = String.join("\n",
            "usage: visorlab-cli [--mouse] [--linger MS] COMMAND...",
            "  N          queue command N (nativeSendCmd)",
            "  N=V        queue command N with the value V (nativeSendCmdIF), e.g. 16=300",
            "  nv:A:B:C   queue the three words A B C (nativeNVSendCmd), e.g. nv:13:1:2",
            "  report:N   send feature report N now (nativeReportCmd)",
            "  write:N    write output report N now (nativetestWriteCmd)",
            "  update:F   forward tracker reports (1) or not (0) (nativeUpdateData)",
            "  wait:MS    let the device answer for MS milliseconds");

    private static synchronized void print(String line) {
        System.out.println(line);
        System.out.flush();
    }

    public static void main(String[] args) throws Exception {
        boolean mouse = false;
        long linger = 500;
        int first = 0;
        for (; first < args.length && isOption(args[first]); first++) {
            if (args[first].equals("--")) {
                first++;
                break;
            } else if (args[first].equals("--help") || args[first].equals("-h")) {
                System.out.println(USAGE);
                System.exit(0);
            } else if (args[first].equals("--mouse")) {
                mouse = true;
            } else if (args[first].equals("--linger")) {
                if (first + 1 == args.length) refuse("missing value", args[first]);
                linger = parseLinger(args[++first]);
            } else {
                refuse("unknown option", args[first]);
            }
        }
        SensorModule.printTo(VisorlabCli::print);
        int init = SensorModule.nativeInit();
        print("nativeInit = " + init);
        if (init != 1) System.exit(1);
        if (mouse) print("nativeInitMouse = " + SensorModule.nativeInitMouse());
        int status = 0;
        for (int i = first; i < args.length; i++) {
            if (!run(args[i])) {
                System.err.println("visorlab-cli: cannot read command \"" + args[i] + "\"\n" + USAGE);
                status = 2;
                break;
            }
        }
        Thread.sleep(linger);
        SensorModule.nativeDestroy();
        Thread.sleep(50);  // the worker's last callback comes from its thread
        print("nativeDestroy");
        System.exit(status);
    }

    // "-" alone and negative numbers are no options; commands never start with "-".
    private static boolean isOption(String arg) {
        return arg.length() > 1 && arg.charAt(0) == '-' && !Character.isDigit(arg.charAt(1));
    }

    private static long parseLinger(String value) {
        try {
            return Long.parseLong(value);
        } catch (NumberFormatException e) {
            refuse("bad value", value);
            return 0;
        }
    }

    private static void refuse(String what, String arg) {
        System.err.println("visorlab-cli: " + what + ": " + arg + "\n" + USAGE);
        System.exit(2);
    }

    private static boolean run(String command) throws InterruptedException {
        try {
            String[] parts = command.split(":");
            if (parts.length == 1) {
                String[] pair = command.split("=");
                if (pair.length == 2) {
                    SensorModule.nativeSendCmdIF(Integer.parseInt(pair[0]), Float.parseFloat(pair[1]));
                } else {
                    SensorModule.nativeSendCmd(Integer.parseInt(command));
                }
                return true;
            }
            if (parts[0].equals("nv") && parts.length == 4) {
                SensorModule.nativeNVSendCmd(Integer.parseInt(parts[1]), Integer.parseInt(parts[2]),
                        Integer.parseInt(parts[3]));
                return true;
            }
            if (parts.length != 2) return false;
            int value = Integer.parseInt(parts[1]);
            switch (parts[0]) {
                case "report": SensorModule.nativeReportCmd(value); return true;
                case "write": SensorModule.nativetestWriteCmd(value); return true;
                case "update": SensorModule.nativeUpdateData(value); return true;
                case "wait": Thread.sleep(value); return true;
                default: return false;
            }
        } catch (NumberFormatException e) {
            return false;
        }
    }
}
