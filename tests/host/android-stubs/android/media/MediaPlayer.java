package android.media;
public class MediaPlayer {
    public void setAudioAttributes(AudioAttributes attributes) {}
    public void setDataSource(String path) throws java.io.IOException, IllegalArgumentException, IllegalStateException, SecurityException {}
    public void setLooping(boolean looping) {}
    public void setOnPreparedListener(OnPreparedListener listener) {}
    public void setOnErrorListener(OnErrorListener listener) {}
    public void prepareAsync() throws IllegalStateException {}
    public void seekTo(int msec) throws IllegalStateException {}
    public void start() throws IllegalStateException {}
    public void pause() throws IllegalStateException {}
    public void stop() throws IllegalStateException {}
    public void release() {}
    public boolean isPlaying() { throw new RuntimeException("stub"); }
    public int getCurrentPosition() { throw new RuntimeException("stub"); }
    public interface OnPreparedListener { void onPrepared(MediaPlayer mp); }
    public interface OnErrorListener { boolean onError(MediaPlayer mp, int what, int extra); }
}
