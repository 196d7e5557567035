package com.pellomirca.hostlauncher;

import java.io.File;
import java.lang.reflect.Method;
import java.net.URL;
import java.net.URLClassLoader;

/**
 * Starts the host check the way a phone starts an app: the app's classes are not on the class path but
 * come from a class loader of their own, so a native thread that looks them up through the system class
 * loader does not find them.
 *
 * Usage: Launcher APP_CLASSES_DIR ARGS... (the arguments of HostCheck)
 */
public final class Launcher {
    public static void main(String[] args) throws Exception {
        if (args.length < 1) {
            System.err.println("usage: Launcher APP_CLASSES_DIR ARGS...");
            System.exit(2);
        }
        try {
            Class.forName("com.pellomirca.quorvantile.TopActivity", false, ClassLoader.getSystemClassLoader());
            System.err.println("host check: the app's classes are on the system class path; the check would prove nothing");
            System.exit(1);
        } catch (ClassNotFoundException expected) {
            // as on a phone
        }
        URL[] urls = {new File(args[0]).toURI().toURL()};
        try (URLClassLoader appLoader = new URLClassLoader("app", urls, ClassLoader.getSystemClassLoader())) {
            Thread.currentThread().setContextClassLoader(appLoader);
            Class<?> check = Class.forName("com.pellomirca.quorvantile.HostCheck", true, appLoader);
            Method run = check.getMethod("run", String[].class);
            String[] rest = new String[args.length - 1];
            System.arraycopy(args, 1, rest, 0, rest.length);
            int status = (Integer) run.invoke(null, (Object) rest);
            System.exit(status);
        }
    }
}
