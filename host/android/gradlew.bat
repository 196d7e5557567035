@rem Runs the Gradle version gradle\wrapper\gradle-wrapper.properties names, through the wrapper's jar.
@rem Where gradle\wrapper\gradle-wrapper.jar is missing, run "gradle wrapper --gradle-version 8.9" here once.
@echo off
setlocal
set APP_HOME=%~dp0
set JAR=%APP_HOME%gradle\wrapper\gradle-wrapper.jar
if not exist "%JAR%" (
    echo gradlew: %JAR% is missing; run "gradle wrapper --gradle-version 8.9" here once ^(see README.md^) 1>&2
    exit /b 1
)
set JAVACMD=java
if defined JAVA_HOME set JAVACMD=%JAVA_HOME%\bin\java
"%JAVACMD%" %JAVA_OPTS% %GRADLE_OPTS% "-Dorg.gradle.appname=gradlew" -classpath "%JAR%" org.gradle.wrapper.GradleWrapperMain %*
exit /b %ERRORLEVEL%
