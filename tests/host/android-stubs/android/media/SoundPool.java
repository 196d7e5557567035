package android.media;
public class SoundPool {
    public int load(String path, int priority) { throw new RuntimeException("stub"); }
    public final int play(int soundID, float leftVolume, float rightVolume, int priority, int loop, float rate) { throw new RuntimeException("stub"); }
    public final void stop(int streamID) {}
    public final void autoPause() {}
    public final void autoResume() {}
    public final void release() {}
    public void setOnLoadCompleteListener(OnLoadCompleteListener listener) {}
    public interface OnLoadCompleteListener { void onLoadComplete(SoundPool soundPool, int sampleId, int status); }
    public static class Builder {
        public Builder setMaxStreams(int maxStreams) { throw new RuntimeException("stub"); }
        public Builder setAudioAttributes(AudioAttributes attributes) { throw new RuntimeException("stub"); }
        public SoundPool build() { throw new RuntimeException("stub"); }
    }
}
