package com.pellomirca.quorvantile;
/** What the Gradle build generates from app/build.gradle's buildConfigField. */
public final class BuildConfig {
    public static final String ASSETS_FINGERPRINT = "0000000000000000";
}
